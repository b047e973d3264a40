// Package "cache" through the Lua harness, with and without a host cache: the recording callbacks
// write one line per call, which the scripts read back with __cache().
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "support/ScriptHarness.h"
#include "support/TempTree.h"

#include <lua.hpp>

#include <cstdio>
#include <memory>

using namespace Corvane::EngineCore;
using VelmoTest::ScriptCase;
using VelmoTest::ScriptCaseTest;

namespace {

// The hooks append here and __cache() empties it, so a script can split its own calls into several
// readings.
std::string sCalls;
// Set by __status() from a script and put back to 0.5 by Prepare(), so a case that finishes the
// file does not affect the next one.
float fStatus = 0.5f;

// The user data is not looked at here, and SetHooks() registers the hooks with a null pointer. A
// hook must therefore be called even when it has no user data.
void Note( const std::string &s ) { sCalls += (sCalls.empty() ? "" : " | ") + s; }
std::string N( const String &s ) { return s.GetSafeBuffer(); }

void OnAdd( const String &sName, const String &sURI, const String &sHeader, bool bStream, void * )
{
    Note("add " + N(sName) + " " + N(sURI) + " [" + N(sHeader) + "]" + (bStream ? " stream" : ""));
}
float OnStatus( const String &sName, void * )       { Note("status " + N(sName)); return fStatus; }
float OnSendStatus( const String &sName, void * )   { Note("send status " + N(sName)); return 0.25f; }
void OnPause( const String &sName, void * )         { Note("pause " + N(sName)); }
void OnResume( const String &sName, void * )        { Note("resume " + N(sName)); }
bool OnDelete( const String &sName, void * )        { Note("delete " + N(sName)); return true; }
bool OnSend( const String &sName, const String &sURI, void * ) { Note("send " + N(sName) + " " + N(sURI)); return true; }
void OnClear( void * )                              { Note("clear"); }

// Lua function behind __cache(). lua_pushstring makes its own copy of the text, so the log can be
// cleared right after it. The scripts place __cache() after the calls whose lines it has to
// return.
int Calls( lua_State *L )
{
    lua_pushstring(L, sCalls.c_str());
    sCalls.clear();
    // A C function tells Lua how many of the pushed values are results; here it is the log text
    // alone.
    return 1;
}

// Passing false clears the hooks again. The Kernel keeps them beyond a single case, so Finish()
// has to do that for cases with and without a host.
void SetHooks( bool bOn )
{
    Kernel &k = *Kernel::GetInstance();
    k.SetCacheAddFileCallback(bOn ? OnAdd : nullptr, nullptr);
    k.SetCacheGetFileStatusCallback(bOn ? OnStatus : nullptr, nullptr);
    k.SetCacheGetFileSendStatusCallback(bOn ? OnSendStatus : nullptr, nullptr);
    k.SetCachePauseFileReceiveCallback(bOn ? OnPause : nullptr, nullptr);
    k.SetCacheResumeFileReceiveCallback(bOn ? OnResume : nullptr, nullptr);
    k.SetCacheDeleteFileCallback(bOn ? OnDelete : nullptr, nullptr);
    k.SetCacheSendFileCallback(bOn ? OnSend : nullptr, nullptr);
    k.SetCacheClearCallback(bOn ? OnClear : nullptr, nullptr);
}

// The work path holds note.txt ("hello"), sub/deep.txt, an empty file and a folder named like a
// file; secret.txt lies beside the work path, outside it.
class CacheTest : public ScriptCaseTest
{
protected:
    // Runs before each script. The files and the work path have to be in place before the script
    // makes its first call.
    void Prepare( VelmoTest::ScriptWorld &w ) override
    {
        sCalls.clear();
        fStatus = 0.5f;
        oTree = std::make_unique<VelmoTest::TempTree>();
        oTree->AddFile("work/note.txt", "hello");
        oTree->AddFile("work/sub/deep.txt", "deep");
        oTree->AddFile("work/empty.txt", "");
        // A folder whose name has an extension passes for a file name, so reading its content has
        // to fail on the disk and not on the name check.
        oTree->AddFolder("work/dir.txt");
        // This file really exists one level above the work path. An empty result for
        // '../secret.txt' thus comes from the refusal and not from a missing file.
        oTree->AddFile("secret.txt", "secret");
        Kernel::GetInstance()->SetWorkPath(String(oTree->Path("work").c_str()));
        lua_register(w.L(), "__cache", Calls);
        // The virtual Hooked() decides, so both groups of cases share the same files and differ
        // just in the hooks.
        SetHooks(Hooked());
    }
    // Undoes Prepare() in the order needed: the Kernel lets go of the hooks and of the work path
    // before the tree that holds the folder is deleted.
    void Finish( VelmoTest::ScriptWorld & ) override
    {
        SetHooks(false);
        Kernel::GetInstance()->SetWorkPath(String());
        oTree.reset();
    }
    virtual bool Hooked( ) const { return true; }

    std::unique_ptr<VelmoTest::TempTree> oTree;
};

// The hooks are cleared instead of installed, so the scripts meet the Kernel's own defaults.
class CacheWithoutHostTest : public CacheTest
{
protected:
    bool Hooked( ) const override { return false; }
};

const char kRefused[] = "warning 1 Cache : refused file name ( '%s' ) : it must be a relative name inside the cache";
// snprintf cuts the line at 255 characters, which leaves ample room for the short names used here.
std::string Refused( const char *p ) { char a[256]; std::snprintf(a, sizeof a, kRefused, p); return a; }

const ScriptCase aHostCases[] = {
    { "AddFilePassesAnEmptyHeaderWithTwoArguments", "", 0,
      "cache.addFile('a.txt', 'http://h/a') cache.addFile('b.txt', 'u', 'X-Y: 1') cache.addFile('c.txt', 'u', nil) return __cache()",
      "\"add a.txt http://h/a [] | add b.txt u [X-Y: 1] | add c.txt u []\"", "" },
    { "ResourceNamesGetTheirFolder", "", 0,
      "cache.addFile('Logo.TGA', 'u') cache.addFile('pack.zvk', 'u') cache.addFile('Level.scn', 'u') return __cache()",
      "\"add Resources/Textures/Logo.TGA u [] | add pack.zvk u [] | add Scenes/Level.scn u []\"", "" },
    { "OnlyMoviesAreStreamed", "", 0,
      "cache.addStreamFile('clip.ogg', 'u') cache.addStreamFile('a.txt', 'u') return __cache()",
      "\"add Resources/Movies/clip.ogg u [] stream | add a.txt u []\"", "" },
    { "StatusAndReceiveControl", "", 0,
      "local s = cache.getFileStatus('a.txt') cache.pauseFileReceiving('a.txt') cache.resumeFileReceiving('a.txt') "
      "return s, cache.getFileSendStatus('a.txt'), __cache()",
      "0.5, 0.25, \"status a.txt | pause a.txt | resume a.txt | send status a.txt\"", "" },
    { "CancelDeletesOnlyAnUnfinishedFile", "", 0,
      "cache.cancelFileReceiving('a.txt') local r = __cache() __status(1) cache.cancelFileReceiving('a.txt') return r, __cache()",
      "\"status a.txt | delete a.txt\", \"status a.txt\"", "" },
    { "SendRemoveAndEmpty", "", 0,
      "local b = cache.sendFile('a.txt', 'http://up') cache.removeFile('a.txt') cache.empty() return b, __cache()",
      "true, \"send a.txt http://up | delete a.txt | clear\"", "" },
    { "NamesThatLeaveTheCacheReachNoCallback", "", 0,
      "cache.addFile('../x.txt', 'u') cache.addFile('/etc/passwd', 'u') cache.removeFile('a/../../b.txt') "
      "return cache.getFileStatus('..\\\\x.txt'), cache.sendFile('/abs.txt', 'u'), __cache()",
      "-1, false, \"\"", nullptr },
    { "BadArgumentsAreEmptyNames", "", 0,
      "cache.addFile() cache.addFile(__handle(2), { }) return cache.getFileStatus(nil), cache.sendFile(), cache.getFileProperty(), __cache()",
      "-1, false, nil, \"\"", nullptr },
    { "PropertiesOfAFileUnderTheWorkPath", "", 0,
      "return cache.getFileProperty('note.txt', cache.kPropertySize), cache.getFileProperty('note.txt', cache.kPropertyWidth), "
      "cache.getFileProperty('note.txt', 3), cache.getFileProperty('missing.txt', 6), cache.getFileProperty('../secret.txt', 6), "
      "cache.kPropertyWidth, cache.kPropertyHeight, cache.kPropertySize",
      "5, nil, nil, nil, nil, 1, 2, 6", nullptr },
    { "ContentOfPlainFilesInsideTheWorkPathOnly", "", 0,
      "return cache.getFileContentAsString('note.txt'), cache.getFileContentAsString('sub/deep.txt'), "
      "cache.getFileContentAsString('../secret.txt'), cache.getFileContentAsString('dir.txt'), cache.getFileContentAsString('empty.txt'), "
      "cache.getFileContentAsString('missing.txt'), cache.getFileContentAsString('/etc/passwd'), cache.getFileContentAsString()",
      "\"hello\", \"deep\", \"\", \"\", \"\", \"\", \"\", \"\"", nullptr },
};

// Each of the two status calls logs its own warning, while adding, removing, emptying and sending
// stay silent. Names are checked without a host as well: '../secret.txt' is refused with a log
// line, and note.txt still gives its text and its 5 bytes.
const ScriptCase aBareCases[] = {
    { "WithoutACacheStatusIsMinusOne", "", 0,
      "return cache.getFileStatus('a.txt'), cache.getFileSendStatus('a.txt')", "-1, -1",
      "warning 0 Cache system not available...\nwarning 0 Cache system not available..." },
    { "WithoutACacheNothingIsSent", "", 0,
      "cache.addFile('a.txt', 'u') cache.removeFile('a.txt') cache.empty() return cache.sendFile('a.txt', 'u')", "false", "" },
    { "WithoutACachePlainFilesStillRead", "", 0,
      "return cache.getFileContentAsString('note.txt'), cache.getFileContentAsString('../secret.txt'), cache.getFileProperty('note.txt', 6)",
      "\"hello\", \"\", 5", "warning 1 Cache : refused file name ( '../secret.txt' ) : it must be a relative name inside the cache" },
};

// Lua function behind __status(). lua_tonumber gives 0 for what is not a number, and the function
// returns no values to the script.
int SetStatus( lua_State *L ) { fStatus = float(lua_tonumber(L, 1)); return 0; }

class CacheStatusTest : public CacheTest
{
protected:
    // The base Prepare() resets fStatus and installs the hooks; this class adds just the function
    // that lets a script change the status.
    void Prepare( VelmoTest::ScriptWorld &w ) override { CacheTest::Prepare(w); lua_register(w.L(), "__status", SetStatus); }
};

} // namespace

// The host cases run on CacheStatusTest because one of them calls __status().
VELMO_SCRIPT_CASES(CacheStatusTest, Cache, aHostCases)
VELMO_SCRIPT_CASES(CacheWithoutHostTest, CacheWithoutHost, aBareCases)

// The refusals' log lines, checked apart: the case table keeps its texts short
TEST_F(CacheStatusTest, RefusedNamesAreReportedWithTheirName)
{
    // Drops what was logged while the world was set up, so the three lines counted below come from
    // this script.
    w->TakeLog();
    // The escapes are read twice, first by C++ and then by Lua, so the third name reaches the
    // callback as a\b with a single backslash.
    EXPECT_EQ(w->Call("cache.addFile('../x.txt', 'u') cache.addFile('/etc/passwd', 'u') cache.addFile('a\\\\b', 'u')"), "");
    const std::vector<std::string> aLog = w->TakeLog();
    // Fatal, because the checks below index three entries.
    ASSERT_EQ(aLog.size(), 3u);
    EXPECT_EQ(aLog[0], Refused("../x.txt"));
    EXPECT_EQ(aLog[1], Refused("/etc/passwd"));
    // This name does not leave the cache, so it is reported as badly formed and not with the text
    // that Refused() builds.
    EXPECT_EQ(aLog[2], "warning 1 Cache : invalid file name ( 'a\\b' ) : format must be 'filename.ext'");
    // None of the three names got as far as the add hook.
    EXPECT_EQ(sCalls, "");
}
