// Native callbacks of packages "cache" and "network": each reaches the cache or the network only
// through the Kernel's hooks and network state. Recording hooks check the texts, flags and user
// data each callback passes; one pass runs against the real cache manager.
#include "EngineCore/Cache/CacheManager.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "support/NativeCallHarness.h"
#include "support/ScopedEnv.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::NativeCallHarness;
typedef NativeCallHarness::Arg Arg;

namespace {

// One log is shared by the cache and the network hooks. The hooks append to it in call order and
// Calls() empties it, so an expected text checks the order of the hook calls as well as their
// arguments.
std::string sCalls;
// OnStatus answers with this value. At 0.5 a file counts as unfinished and cancelFileReceiving
// goes on to delete it; at 1.0 it counts as complete and stays.
float fStatus = 0.5f;
// What counts here is the address, not the value: the hooks are registered with it, and Note()
// compares the pointer it gets back.
int iUserData = 0;

// Entries are joined with " | ", with no separator before the first. A pointer other than
// &iUserData adds " ?" to the entry, so each expected text without that mark also proves that the
// user data came through unchanged.
void Note( const std::string &s, void *d ) { sCalls += (sCalls.empty() ? "" : " | ") + s + (d == &iUserData ? "" : " ?"); }
std::string N( const String &s ) { return s.GetSafeBuffer(); }

// The header stands in brackets so that an empty one still shows, as "[]". The stream flag adds a
// word only when it is set, so a row without " stream" checks that the flag was false.
void OnAdd( const String &n, const String &u, const String &h, bool b, void *d ) { Note("add " + N(n) + " " + N(u) + " [" + N(h) + "]" + (b ? " stream" : ""), d); }
float OnStatus( const String &n, void *d )          { Note("status " + N(n), d); return fStatus; }
// This is a fixed value different from fStatus, so a callback that asked the receive status by
// mistake would return 0.5 and fail its row.
float OnSendStatus( const String &n, void *d )      { Note("send status " + N(n), d); return 0.25f; }
void OnPause( const String &n, void *d )            { Note("pause " + N(n), d); }
void OnResume( const String &n, void *d )           { Note("resume " + N(n), d); }
bool OnCreate( const String &n, const Buffer &, void *d ) { Note("create " + N(n), d); return true; }
bool OnDelete( const String &n, void *d )           { Note("delete " + N(n), d); return true; }
bool OnSend( const String &n, const String &u, void *d ) { Note("send " + N(n) + " " + N(u), d); return true; }
void OnClear( void *d )                             { Note("clear", d); }

// Installs all nine cache hooks, or clears them with null function pointers. They are stored in
// the Kernel, which outlives a single test, so TearDown has to call this with false or the next
// test would still record here.
void SetCacheHooks( bool b )
{
    Kernel &k = *Kernel::GetInstance();
    void *d = &iUserData;
    k.SetCacheAddFileCallback(b ? OnAdd : nullptr, d);
    k.SetCacheGetFileStatusCallback(b ? OnStatus : nullptr, d);
    k.SetCacheGetFileSendStatusCallback(b ? OnSendStatus : nullptr, d);
    k.SetCachePauseFileReceiveCallback(b ? OnPause : nullptr, d);
    k.SetCacheResumeFileReceiveCallback(b ? OnResume : nullptr, d);
    k.SetCacheCreateFileCallback(b ? OnCreate : nullptr, d);
    k.SetCacheDeleteFileCallback(b ? OnDelete : nullptr, d);
    k.SetCacheSendFileCallback(b ? OnSend : nullptr, d);
    k.SetCacheClearCallback(b ? OnClear : nullptr, d);
}

// This is a reference to the Kernel's own state, not a copy: the tests reset it, change it and
// read back what the callbacks wrote through it.
Kernel::NetworkInfos &Infos( ) { return *Kernel::GetInstance()->GetNetworkInfos(); }
// Adds the request status as it stands while the hook runs. "@1" therefore proves that the
// callback set the status before it called the hook; a status set afterwards would show the old
// value.
void NetNote( const std::string &s, void *d ) { Note(s + " @" + std::to_string(Infos().iStatus), d); }
void OnAuthenticate( const String &u, const String &l, const String &p, void *d ) { NetNote("auth " + N(u) + " " + N(l) + " " + N(p), d); }
void OnDisconnect( void *d )                { NetNote("disconnect", d); }
void OnCreateHost( uint16_t i, void *d )    { NetNote("host " + std::to_string(i), d); }
void OnSearch( uint16_t i, void *d )        { NetNote("search " + std::to_string(i), d); }

// The search hook takes its user data from a parameter of its own, while the other three get
// &iUserData whatever is passed. With b false the function pointers are null but the user data is
// still handed over.
void SetNetworkHooks( bool b, void *pSearchData = &iUserData )
{
    Kernel &k = *Kernel::GetInstance();
    k.SetNetworkAuthenticateCallback(b ? OnAuthenticate : nullptr, &iUserData);
    k.SetNetworkDisconnectCallback(b ? OnDisconnect : nullptr, &iUserData);
    k.SetNetworkCreateHostCallback(b ? OnCreateHost : nullptr, &iUserData);
    k.SetNetworkSearchLANServerCallback(b ? OnSearch : nullptr, pSearchData);
}

// Each test starts from an empty call log, a cleared network state and a work folder with two
// known files. Run() makes one native call and Calls() then tells which hooks it reached; tests
// that check both use them in that order.
class CacheNetworkNativeTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        sCalls.clear();
        fStatus = 0.5f;
        Kernel::NetworkInfos &n = Infos();
        // The server table belongs to the Kernel and not to the fixture. Servers left by an
        // earlier test would shift the counts and the name order that the table test expects.
        n.aServers.RemoveAll();
        n.iStatus = n.iCurrentServer = n.iCurrentServerStatus = 0;
        // The size of this file is the 5 that cache.getFileProperty must return for property 6,
        // and its text is what the content reads must give.
        oTree.AddFile("work/note.txt", "hello");
        oTree.AddFile("work/empty.txt", "");
        // Names such as "note.txt" are looked up under this path, so it must be set after the tree
        // exists and before the first call.
        Kernel::GetInstance()->SetWorkPath(String(oTree.Path("work").c_str()));
    }
    void TearDown( ) override
    {
        SetCacheHooks(false);
        SetNetworkHooks(false);
        // TearDown runs before the fixture's members are destroyed, so the Kernel stops naming
        // this folder while oTree still exists.
        Kernel::GetInstance()->SetWorkPath(String());
    }
    std::string Run( const char *pName, const std::vector<Arg> &a )
    {
        const NativeCallHarness::Outcome o = w.CallNative(pName, a);
        // The canary is checked on each call made through Run(), with the callback's name in the
        // message. The check is not fatal, so the caller still gets the results to compare.
        EXPECT_TRUE(o.bCanaryKept) << pName;
        return o.sResults;
    }
    // Swapping with an empty string hands out the log and clears it in one step, so the next row
    // sees its own calls alone.
    std::string Calls( ) { std::string s; s.swap(sCalls); return s; }
    // Turns a row's arguments into text for the failure message. The rows of one table share a
    // callback name, so the arguments are what tells a failing row from the others.
    static std::string Canonical( const std::vector<Arg> &a ) { std::vector<VLMX::AIVariable> v; for (const Arg &x : a) v.push_back(x.v); return NativeCallHarness::Canonical(v.data(), int(v.size())); }

    NativeCallHarness w;
    VelmoTest::TempTree oTree;
};

TEST_F(CacheNetworkNativeTest, CacheCallbacksPassTheirTextsAndFlagsToTheHooks)
{
    SetCacheHooks(true);
    // pResults is the harness's text of all returned values, where "" means that nothing was
    // returned. pCalls is the expected hook log, where "" means that no hook was reached.
    struct Row { const char *pName; std::vector<Arg> a; const char *pResults, *pCalls; };
    // A third argument becomes the header only when it is a text: Boolean(true) leaves "[]". A
    // number given as the address arrives as its text, so Number(2) gives "2". addStreamFile puts
    // the movie folder before the name and passes no header, even though the row supplies "X". The
    // rows of getFileProperty and getFileContentAsString expect an empty log, because those
    // callbacks reach none of the recording hooks for these names.
    const Row aRows[] = {
        { "cache.addFile",          { Arg::Text("a.txt"), Arg::Text("http://h/a") },                    "", "add a.txt http://h/a []" },
        { "cache.addFile",          { Arg::Text("a.txt"), Arg::Text("u"), Arg::Text("X-Y: 1") },        "", "add a.txt u [X-Y: 1]" },
        { "cache.addFile",          { Arg::Text("a.txt"), Arg::Text("u"), Arg::Boolean(true) },         "", "add a.txt u []" },
        { "cache.addFile",          { Arg::Text("a.txt"), Arg::Number(2) },                             "", "add a.txt 2 []" },
        { "cache.addStreamFile",    { Arg::Text("clip.ogg"), Arg::Text("u"), Arg::Text("X") },          "", "add Resources/Movies/clip.ogg u [] stream" },
        { "cache.getFileStatus",    { Arg::Text("a.txt") },                                             "0.5", "status a.txt" },
        { "cache.getFileSendStatus", { Arg::Text("a.txt") },                                            "0.25", "send status a.txt" },
        { "cache.sendFile",         { Arg::Text("a.txt"), Arg::Text("http://up") },                     "true", "send a.txt http://up" },
        { "cache.pauseFileReceiving", { Arg::Text("a.txt") },                                           "", "pause a.txt" },
        { "cache.resumeFileReceiving", { Arg::Text("a.txt") },                                          "", "resume a.txt" },
        { "cache.cancelFileReceiving", { Arg::Text("a.txt") },                                          "", "status a.txt | delete a.txt" },
        { "cache.removeFile",       { Arg::Text("a.txt") },                                             "", "delete a.txt" },
        { "cache.empty",            { },                                                                "", "clear" },
        { "cache.getFileProperty",  { Arg::Text("note.txt"), Arg::Number(6) },                          "5", "" },
        { "cache.getFileProperty",  { Arg::Text("missing.txt"), Arg::Number(6) },                       "nil", "" },
        { "cache.getFileContentAsString", { Arg::Text("note.txt") },                                    "\"hello\"", "" },
        { "cache.getFileContentAsString", { Arg::Text("empty.txt") },                                   "\"\"", "" },
        { "cache.getFileContentAsString", { Arg::Text("missing.txt") },                                 "\"\"", "" },
        { "cache.getFileContentAsString", { Arg::Text("../work/note.txt") },                            "\"\"", "" },
        { "cache.getFileStatus",    { Arg::Text("../x.txt") },                                          "-1", "" },     // refused before the hook
    };
    for (const Row &r : aRows)
    {
        EXPECT_EQ(Run(r.pName, r.a), r.pResults) << r.pName;
        // Reading the log also clears it, so this line has to run once per row even where no hook
        // is expected.
        EXPECT_EQ(Calls(), r.pCalls) << r.pName;
    }
    // A completed file stays
    fStatus = 1.0f;
    // In the table the same call at 0.5 gave "status a.txt | delete a.txt". With 1.0 the callback
    // stops after asking for the status.
    Run("cache.cancelFileReceiving", { Arg::Text("a.txt") });
    EXPECT_EQ(Calls(), "status a.txt");
    // Without hooks: the Kernel's defaults
    SetCacheHooks(false);
    // Drops the lines logged so far, so the count below covers just the calls that follow.
    w.TakeLog();
    EXPECT_EQ(Run("cache.getFileStatus", { Arg::Text("a.txt") }), "-1");
    EXPECT_EQ(Run("cache.sendFile", { Arg::Text("a.txt"), Arg::Text("u") }), "false");
    // A plain file under the work path is read without any cache hook.
    EXPECT_EQ(Run("cache.getFileContentAsString", { Arg::Text("note.txt") }), "\"hello\"");
    Run("cache.empty", { });
    const std::vector<std::string> aLog = w.TakeLog();
    // Of the four calls above, one logs this warning; the others fall back to their defaults
    // without it.
    EXPECT_EQ(std::count(aLog.begin(), aLog.end(), "warning 0 Cache system not available..."), 1);
    EXPECT_EQ(Calls(), "");
}

// The download cache itself: a file made in the cache reads back through the callbacks
TEST_F(CacheNetworkNativeTest, TheRealCacheManager)
{
    // XDG_DATA_HOME names the base folder for a user's data, so this keeps the cache inside the
    // temporary tree. It is declared before the cache manager, so it is destroyed after it and the
    // setting holds for the manager's whole life.
    ScopedEnv oData {"XDG_DATA_HOME", oTree.AddFolder("data").c_str()};
    Corvane::ClientCore::CacheManager c;
    // The recording hooks are not installed in this test, so what the Kernel answers about cache
    // files from here on comes from this manager.
    c.Init(Kernel::GetInstance(), nullptr);
    c.SetCacheFolder(String());
    Buffer oBytes;
    // Six bytes is the length of "cached" without its terminator, so the text read back must not
    // gain a zero byte.
    ASSERT_TRUE(oBytes.AddData(6, "cached"));
    // The file goes in through the Kernel and is read through the script callbacks, so both sides
    // have to build the same cache name from "made.txt".
    ASSERT_TRUE(Kernel::GetInstance()->CreateCacheFile(String("made.txt"), oBytes));
    EXPECT_EQ(Run("cache.getFileStatus", { Arg::Text("made.txt") }), "1");
    EXPECT_EQ(Run("cache.getFileContentAsString", { Arg::Text("made.txt") }), "\"cached\"");
    EXPECT_EQ(Run("cache.getFileContentAsString", { Arg::Text("note.txt") }), "\"hello\"");     // a plain file
    EXPECT_EQ(Run("cache.getFileContentAsString", { Arg::Text("missing.txt") }), "\"\"");
    Run("cache.cancelFileReceiving", { Arg::Text("made.txt") });                               // complete: kept
    // The status after the cancel proves that the file is still there; cancelFileReceiving itself
    // returns nothing that would tell.
    EXPECT_EQ(Run("cache.getFileStatus", { Arg::Text("made.txt") }), "1");
    Run("cache.removeFile", { Arg::Text("made.txt") });
    // A removed file reports the same -1 as a name the cache refuses, and its content reads as an
    // empty text.
    EXPECT_EQ(Run("cache.getFileStatus", { Arg::Text("made.txt") }), "-1");
    EXPECT_EQ(Run("cache.getFileContentAsString", { Arg::Text("made.txt") }), "\"\"");
}

// Native-only raw memory: a cache file made from a plug-in's bytes and copied back into its buffer,
// with and without the buffer's size; only exact argument types; nothing written on failure
TEST_F(CacheNetworkNativeTest, RawMemoryFilesThroughTheRealCache)
{
    ScopedEnv oData {"XDG_DATA_HOME", oTree.AddFolder("data").c_str()};
    Corvane::ClientCore::CacheManager c;
    c.Init(Kernel::GetInstance(), nullptr);
    c.SetCacheFolder(String());
    // The array holds 11 bytes with its terminator. The rows pass 10, so the digits alone are
    // stored.
    const char aBytes[] = "0123456789";
    // A handle argument carries the address as an integer, which is how a plug-in passes raw
    // memory to the callback.
    const uintptr_t pBytes = uintptr_t(aBytes);
    struct Create { std::vector<Arg> a; const char *pResult; };
    // The order matters: the refusals come first, and the last two rows make raw.bin and part.bin,
    // which the copies below read. Sizes are cut to whole bytes, so 4.9 stores "0123", while 0.5
    // becomes 0 and is refused like 0 and -3. An address given as a plain number is refused too,
    // even with a valid size.
    const Create aCreates[] = {
        { { Arg::Text("raw.bin"), Arg::Handle(pBytes), Arg::Text("10") },    "false" },     // a numeric text is refused
        { { Arg::Text("raw.bin"), Arg::Handle(pBytes), Arg::Number(0) },     "false" },
        { { Arg::Text("raw.bin"), Arg::Handle(pBytes), Arg::Number(0.5f) },  "false" },
        { { Arg::Text("raw.bin"), Arg::Handle(pBytes), Arg::Number(-3) },    "false" },
        { { Arg::Text("raw.bin"), Arg::Handle(pBytes) },                     "false" },
        { { Arg::Text("raw.bin"), Arg::Handle(0), Arg::Number(10) },         "false" },
        { { Arg::Text("raw.bin"), Arg::Number(1), Arg::Number(10) },         "false" },
        { { Arg::Number(1), Arg::Handle(pBytes), Arg::Number(10) },          "false" },
        { { Arg::Text("../raw.bin"), Arg::Handle(pBytes), Arg::Number(10) }, "false" },     // the cache refuses the name
        { { Arg::Text("raw.bin"), Arg::Handle(pBytes), Arg::Number(10) },    "true" },
        { { Arg::Text("part.bin"), Arg::Handle(pBytes), Arg::Number(4.9f) }, "true" },      // 4 bytes
    };
    for (const Create &r : aCreates) EXPECT_EQ(Run("cache.createFile", r.a), r.pResult) << Canonical(r.a);
    // An empty cache file (only the engine makes one): its tag is never read back as content
    ASSERT_TRUE(Kernel::GetInstance()->CreateCacheFile(String("empty.bin"), Buffer()));
    // The file exists and counts as complete although it has no content, so the empty text below
    // does not come from a missing file.
    EXPECT_EQ(Run("cache.getFileStatus", { Arg::Text("empty.bin") }), "1");
    EXPECT_EQ(Run("cache.getFileContentAsString", { Arg::Text("empty.bin") }), "\"\"");
    // A cache file cut short of its tag on the disk cannot be read: never its raw bytes instead
    ASSERT_TRUE(Kernel::GetInstance()->CreateCacheFile(String("cut.bin"), Buffer()));
    {
        // The name goes through the same two steps as in the cache: first the complete cache name,
        // then the local path on disk. Writing to any other path would leave the cached file
        // intact and the test would prove nothing.
        std::string sLocal = c.BuildLocalFileName(Kernel::BuildCompleteFileNameForCaching(String("cut.bin"))).GetSafeBuffer();
        // Forward slashes are accepted by fopen on Windows as well as elsewhere, so one form of
        // the path serves each platform.
        std::replace(sLocal.begin(), sLocal.end(), '\\', '/');
        // Mode "wb" empties the existing file first, so the two bytes written below are all that
        // is left of it.
        std::FILE *f = std::fopen(sLocal.c_str(), "wb");
        ASSERT_NE(f, nullptr) << sLocal;
        std::fputs("ZE", f);
        // Closing flushes the bytes to the disk before the callback opens the file.
        std::fclose(f);
    }
    EXPECT_EQ(Run("cache.getFileContentAsString", { Arg::Text("cut.bin") }), "\"\"");

    struct Copy { std::vector<Arg> a; const char *pResult, *pBuffer; };
    // Ten digits fit with two bytes to spare. Those two must still hold '#' after a full copy,
    // which shows a write past the content.
    char aOut[12];
    const uintptr_t pOut = uintptr_t(aOut);
    // Without a size the whole file is copied. A size is a limit, not a request for part of the
    // file: 10 takes the ten digits exactly, while 9 fails and leaves the buffer as it was. A text
    // in that place is ignored as if no size had been given. A file without content, or one that
    // cannot be read, returns false even when the buffer is large enough.
    const Copy aCopies[] = {
        { { Arg::Text("raw.bin"), Arg::Handle(pOut) },                      "true",  "0123456789##" },
        { { Arg::Text("raw.bin"), Arg::Handle(pOut), Arg::Number(10) },     "true",  "0123456789##" },
        { { Arg::Text("raw.bin"), Arg::Handle(pOut), Arg::Number(9) },      "false", "############" },     // does not fit
        { { Arg::Text("raw.bin"), Arg::Handle(pOut), Arg::Text("x") },      "true",  "0123456789##" },     // not a size
        { { Arg::Text("part.bin"), Arg::Handle(pOut) },                     "true",  "0123########" },
        { { Arg::Text("missing.bin"), Arg::Handle(pOut) },                  "false", "############" },
        { { Arg::Text("empty.bin"), Arg::Handle(pOut) },                    "false", "############" },
        { { Arg::Text("empty.bin"), Arg::Handle(pOut), Arg::Number(12) },   "false", "############" },
        { { Arg::Text("cut.bin"), Arg::Handle(pOut), Arg::Number(12) },     "false", "############" },
        { { Arg::Text("raw.bin"), Arg::Handle(0) },                         "false", "############" },
        { { Arg::Text("raw.bin"), Arg::Number(1) },                         "false", "############" },
        { { Arg::Number(1), Arg::Handle(pOut) },                            "false", "############" },
        { { Arg::Text("../work/note.txt"), Arg::Handle(pOut) },             "false", "############" },
    };
    for (const Copy &r : aCopies)
    {
        // The buffer is refilled for each row, otherwise the digits of an earlier successful copy
        // could pass for the result of this one.
        std::fill(std::begin(aOut), std::end(aOut), '#');
        EXPECT_EQ(Run("cache.copyFileContent", r.a), r.pResult) << Canonical(r.a);
        // The length is given because the buffer has no terminator. All 12 bytes are compared, the
        // untouched ones included.
        EXPECT_EQ(std::string(aOut, sizeof aOut), r.pBuffer) << Canonical(r.a);
    }
}

TEST_F(CacheNetworkNativeTest, NetworkRequestsGoToTheHooks)
{
    SetNetworkHooks(true);
    struct Row { const char *pName; std::vector<Arg> a; const char *pResults, *pCalls; };
    // The rows build on each other: getStatus reads the 1 left by authenticate, and disconnect has
    // set the status to 0 by the time its hook runs. Ports are cut to 16 bits, so 70000 becomes
    // 70000 - 65536 = 4464 and -1 becomes 65535. A numeric text serves as a port. Nil and an
    // object handle both turn into empty texts, which leaves three spaces between "auth" and "5"
    // in the last row.
    const Row aRows[] = {
        { "network.authenticate",   { Arg::Text("https://host/a"), Arg::Text("me"), Arg::Text("pw") }, "", "auth https://host/a me pw @1" },
        { "network.getStatus",      { },                                                    "1", "" },
        { "network.disconnect",     { },                                                    "", "disconnect @0" },
        { "network.createServer",   { Arg::Number(70000) },                                 "", "host 4464 @1" },
        { "network.createServer",   { Arg::Number(5354) },                                  "", "host 5354 @1" },
        { "network.createServer",   { Arg::Number(-1) },                                    "", "host 65535 @1" },
        { "network.searchForServers", { Arg::Text("12") },                                  "", "search 12 @1" },
        { "network.authenticate",   { Arg::Nil(), Arg::Live(AIStack::kHandleObject), Arg::Number(5) }, "", "auth   5 @1" },
    };
    for (const Row &r : aRows)
    {
        EXPECT_EQ(Run(r.pName, r.a), r.pResults) << r.pName;
        EXPECT_EQ(Calls(), r.pCalls) << r.pName;
    }
    // Missing hooks, and a search hook without user data, warn once per request and change nothing
    SetNetworkHooks(false);
    // The hook itself is present here and just its user data is null. That alone must count as no
    // network, and OnSearch must not run.
    Kernel::GetInstance()->SetNetworkSearchLANServerCallback(OnSearch, nullptr);
    w.TakeLog();
    // The login and password are distinctive words, and the exact comparison of the log below
    // shows that neither appears in it.
    Run("network.authenticate", { Arg::Text("u"), Arg::Text("login-x"), Arg::Text("pass-y") });
    Run("network.disconnect", { });
    Run("network.createServer", { Arg::Number(1) });
    Run("network.searchForServers", { Arg::Number(1) });
    // Comparing the whole log proves both the number of warnings, one for each of the four
    // requests, and that nothing else was logged.
    EXPECT_EQ(w.TakeLog(), std::vector<std::string>(4, "warning 0 Networking system not available..."));
    // The 1 comes from the last row of the table. The disconnect without a hook would have set it
    // to 0 had it changed anything.
    EXPECT_EQ(Run("network.getStatus", { }), "1");
    EXPECT_EQ(Calls(), "");
}

TEST_F(CacheNetworkNativeTest, TheServerTableAfterRepeatedChoices)
{
    // The tests below write to the Kernel's live table through this reference, which the callbacks
    // use as well.
    Kernel::NetworkInfos &n = Infos();
    EXPECT_EQ(Run("network.getCurrentServer", { }), "nil");
    Run("network.createServer", { Arg::Number(1) });                   // no hook: the request status is still reset
    EXPECT_EQ(n.iCurrentServerStatus, 0u);
    // iCurrent is the identifier expected after the choice, with 0 for no server. pCount is the
    // size of the table after the row, so it adds up over the rows before it.
    struct Row { Arg oName; uint32_t iCurrent; const char *pCount; };
    // A server's identifier is the CRC-32 of its name. "Main" is chosen twice but counted once, so
    // the table goes from 1 to 2 and stays at 2. An empty or nil name clears the choice and adds
    // nothing. The number 7 is hashed as the text "7" and becomes the third entry.
    const Row aRows[] = {
        { Arg::Text("Main"),    Crc32::Compute("Main", 0),  "1" },
        { Arg::Text("Other"),   Crc32::Compute("Other", 0), "2" },
        { Arg::Text("Main"),    Crc32::Compute("Main", 0),  "2" },     // known: added once
        { Arg::Text(""),        0u,                         "2" },
        { Arg::Nil(),           0u,                         "2" },
        { Arg::Number(7),       Crc32::Compute("7", 0),     "3" },     // a number's text
    };
    for (const Row &r : aRows)
    {
        // Set back before each choice, so the 1 checked below must have been written by this call
        // and not by the row before.
        n.iCurrentServerStatus = 0;
        Run("network.setCurrentServer", { r.oName });
        EXPECT_EQ(n.iCurrentServer, r.iCurrent);
        EXPECT_EQ(n.iCurrentServerStatus, 1u);
        EXPECT_EQ(Run("network.getServerCount", { }), r.pCount);
        // Identifier 0 reads back as nil; any other gives a handle, here shown by its type number.
        EXPECT_EQ(Run("network.getCurrentServer", { }), r.iCurrent ? "<h:9>" : "nil");
    }
    // Names in identifier order; the handle holds the identifier itself
    std::vector<std::pair<uint32_t, std::string>> a = { { Crc32::Compute("Main", 0), "\"Main\"" }, { Crc32::Compute("Other", 0), "\"Other\"" },
                                                        { Crc32::Compute("7", 0), "\"7\"" } };
    // Pairs compare by their first member, so this sorts by identifier. The test takes the order
    // from the computed checksums instead of fixing it by hand.
    std::sort(a.begin(), a.end());
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(Run("network.getServerNameAt", { Arg::Number(float(i)) }), a[i].second) << i;
    // With three servers the valid indexes are 0 to 2. One past the end and a negative index both
    // give an empty text.
    EXPECT_EQ(Run("network.getServerNameAt", { Arg::Number(3) }), "\"\"");
    EXPECT_EQ(Run("network.getServerNameAt", { Arg::Number(-1) }), "\"\"");
    // The entry is renamed behind the callbacks' back. If choosing "Main" again replaced the
    // entry, the name would return to "Main".
    n.aServers.Get(Crc32::Compute("Main", 0))->sName = String("Kept");
    Run("network.setCurrentServer", { Arg::Text("Main") });
    // The handle returned by one call is an argument of the next, so both calls are made inside
    // the same Within().
    w.Within([&]
    {
        const std::vector<VLMX::AIVariable> r = NativeCallHarness::Invoke("network.getCurrentServer", { });
        // A failed ASSERT leaves just this lambda, which is enough to keep r[0] below from reading
        // an empty vector.
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(NativeCallHarness::Invoke("server.getName", { r[0] }).size(), 1u);
        EXPECT_STREQ(NativeCallHarness::Invoke("server.getName", { r[0] })[0].GetStringValue(), "Kept");
    });
}

} // namespace
