// Package "system" through the Lua harness: recording host hooks (open URL, pack install, status
// and launch; __hooks() reads them back), host functions registered in the Kernel, a fixed clock
// (TZ=UTC), a scripted display, the location manager, and listings of a temporary work folder
// (WORK; OUTSIDE lies beside it) into the harness table (__handle(8), read back with __table()).
// The capability matrix is checked in C++ on a steerable graphics device.
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Server.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Session.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_System.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Video.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIConstant.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIFunction.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/SystemUtils.h"
#include "EngineCore/LowLevel/Location/LocationManager.h"
#include "EngineCore/Vlmx/AIFunction.h"
#include "support/FakeDisplayPlatform.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/ScopedEnv.h"
#include "support/ScriptHarness.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ScriptCase;

namespace {

std::string sHooks;
// Seconds since the Unix epoch, kept in 64 bits because one case sets 2214172798, beyond the
// signed 32-bit limit of 2147483647.
int64_t iNow = 0;
// The separator goes in only when something is already noted, so the text never starts with it:
// two status calls give "status a | status b". Expected strings depend on this exact spacing.
void Note( const std::string &s ) { sHooks += (sHooks.empty() ? "" : " | ") + s; }
std::string N( const String &s ) { return s.GetSafeBuffer(); }

void OnOpenURL( const String &sURL, const String &sTarget, void * )    { Note("open " + N(sURL) + " " + N(sTarget)); }
void OnAdd( const String &sName, const String &sURI, const String &, bool, void * ) { Note("add [" + N(sName) + "] " + N(sURI)); }
// The constant 0.5 is a pack half installed: getInstallationStatus must pass it on as it is, and
// isInstalled must read it as false.
float OnStatus( const String &sURI, void * )                            { Note("status " + N(sURI)); return 0.5f; }
// Since this hook accepts each launch, a false from system.launch in a case means that the call
// was turned down before it got here. The missing none.stk is such a case: it reads false and
// leaves no launch note.
bool OnLaunch( const String &sPack, const String &sConf, void * )     { Note("launch " + N(sPack) + " [" + N(sConf) + "]"); return true; }
// Answers with the state asked for, so the host seems to obey both a switch-on and a switch-off.
bool Follow( bool b, void * )                                           { return b; }
// Reads iNow at each call, so __now can move the time in the middle of a script.
int64_t Now( )                                                          { return iNow; }

// Host functions: arguments noted as type:value, results as each function gives them
std::string Describe( int n, const VLMX::AIVariable *a )
{
    // The argument count leads the text, so a dropped or added argument shows even when it is nil.
    // Seven arguments give "7: n1 stext true nil h1 nil false", where the sixth, a Lua table, has
    // arrived as nil.
    std::string s = std::to_string(n) + ":";
    for (int i = 0; i < n; ++i)
    {
        const VLMX::AIVariable &v = a[i];
        char b[64];
        switch (v.GetType())
        {
            case VLMX::AIVariable::eTypeNil:        s += " nil"; break;
            // The %g format prints whole numbers without a decimal point, so 1 reads n1.
            case VLMX::AIVariable::eTypeNumber:     std::snprintf(b, sizeof b, " n%g", double(v.GetNumberValue())); s += b; break;
            case VLMX::AIVariable::eTypeString:     s += std::string(" s") + v.GetStringValue(); break;
            case VLMX::AIVariable::eTypeBoolean:    s += v.GetBooleanValue() ? " true" : " false"; break;
            // The handle's pointer value is printed as a plain integer and never followed. In the
            // echo case __handle(2) arrives here as 1, and the script still gets <h:2> back.
            case VLMX::AIVariable::eTypeHandle:     std::snprintf(b, sizeof b, " h%zu", size_t(reinterpret_cast<uintptr_t>(v.GetHandleValue()))); s += b; break;
            default:                                s += " ?"; break;
        }
    }
    return s;
}
// Copies the arguments into the results one for one, so a value makes the trip both ways through
// the conversions. With 40 arguments given, n must arrive as 32, which the case reads from the
// leading "32: ".
int Echo( int n, const VLMX::AIVariable *a, VLMX::AIVariable *r )      { Note(Describe(n, a)); for (int i = 0; i < n; ++i) r[i] = a[i]; return n; }
// Fills 32 results but claims 33. The caller has to cap the count by itself, as the case expects
// exactly 32 values, the last of them 32.
int Many( int, const VLMX::AIVariable *, VLMX::AIVariable *r )          { for (int i = 0; i < 32; ++i) r[i] = float(i + 1); return 33; }
// Leaves r[0] unwritten, and the case expects nil there and 7 after it, so the result slots have
// to start out as nil.
int NilNumber( int, const VLMX::AIVariable *, VLMX::AIVariable *r )     { r[1] = 7.0f; return 2; }
// Puts a result of unknown type between two good numbers. The case counts one value, so conversion
// has to stop at the unknown one and drop the 3 behind it, not skip over it.
int Odd( int, const VLMX::AIVariable *, VLMX::AIVariable *r )
{
    r[0] = 1.0f;
    const uint8_t t = 0x55;
    // This works only while the type tag is the first byte of AIVariable. If the class layout
    // changes, the write hits something else and the case no longer tests an unknown type.
    std::memcpy(static_cast<void *>(&r[1]), &t, 1);                    // a type no conversion knows
    r[2] = 3.0f;
    return 3;
}
// Two results with nothing behind them: a null string, which the script must see as "", and a
// handle value of 5, which the harness prints as <h:none>.
int NullText( int, const VLMX::AIVariable *, VLMX::AIVariable *r )     { r[0].SetStringValue(nullptr); r[1] = static_cast<const void *>(reinterpret_cast<void *>(uintptr_t(5))); return 2; }

// The last record has a name but no function. A call to it must give no values at all, just like a
// call to a name that was never registered.
VLMX::AIFunction aFunctions[] = { { "echo", Echo }, { "many", Many }, { "nilnumber", NilNumber }, { "odd", Odd },
                                  { "nulltext", NullText }, { "nocallback", nullptr } };

// Reading also empties the text, so a second __hooks() in the same script returns only what was
// noted since the first.
int Hooks( lua_State *L )       { lua_pushstring(L, sHooks.c_str()); sHooks.clear(); return 1; }
// Counts the values handed to it, nil included, which tells a call that returns nothing (0) from
// one that returns a nil (1).
int Count( lua_State *L )       { lua_pushnumber(L, lua_gettop(L)); return 1; }
// The count is taken before Hooks pushes its text, so n + 1 covers the untouched arguments and
// that text on top. Lua evaluates the arguments first, so the notes made by a call written inside
// __then(...) are already there.
int Then( lua_State *L )        { const int n = lua_gettop(L); Hooks(L); return n + 1; }   // its arguments, then the hooks
int SetNow( lua_State *L )      { iNow = int64_t(lua_tonumber(L, 1)); return 0; }

// Fixture that prepares the Kernel, the clock, a small file tree and the Lua helpers for a case.
// Kernel and SystemUtils outlive the test, so whatever Prepare or a script changes there must be
// undone in Finish, or it shows up in the next case. A derived Prepare has to call this one first.
class SystemTest : public VelmoTest::ScriptCaseTest
{
protected:
    void Prepare( VelmoTest::ScriptWorld &w ) override
    {
        // ReadTable is a plain C function that gets only the Lua state, so it finds the script
        // world through this static pointer. It has to be set before a script calls __table.
        pWorld = &w;
        sHooks.clear();
        iNow = 1609549323;                                              // 2021-01-02 01:02:03 UTC, a Saturday
        // Makes the C library read TZ again, now that the oTimeZone member has set it to UTC. With
        // another zone in force the date rows would shift; in UTC the start time 01:02:03 gives
        // the expected 3600 + 120 + 3 = 3723 seconds of the day.
        tzset();
        SystemUtils::SetClock(Now);
        oTree = std::make_unique<VelmoTest::TempTree>();
        // The mixed case is deliberate input for matching and sorting: "*.txt" must find A.txt,
        // b.txt and C.TXT in that order, which a byte-wise sort would not give, and must leave out
        // a.dat. The file in sub must not appear in a listing of work, and secret.txt lies outside
        // the work folder.
        for (const char *p : { "work/b.txt", "work/A.txt", "work/a.dat", "work/C.TXT", "work/sub/deep.txt", "secret.txt", "work/p.stk" })
            oTree->AddFile(p, "x");
        // Must come last in the expected "alpha|empty|sub|Zed". A byte-wise sort would put the
        // capital Z first.
        oTree->AddFolder("work/Zed");
        oTree->AddFolder("work/alpha");
        // Has no folder inside, so listing its folders must return false and append nothing.
        oTree->AddFolder("work/empty");
        Kernel &k = *Kernel::GetInstance();
        k.SetWorkPath(String(oTree->Path("work").c_str()));
        k.SetOpenURLCallback(OnOpenURL, nullptr);
        k.SetCacheAddFileCallback(OnAdd, nullptr);
        k.SetCacheGetFileStatusCallback(OnStatus, nullptr);
        k.SetPackLaunchCallback(OnLaunch, nullptr);
        // Each record is registered under its own pName, and Finish unregisters by that same name.
        // A record added to the array therefore needs no further change here.
        for (VLMX::AIFunction &f : aFunctions) k.RegisterClientFunction(String(f.pName), &f);
        // Gives ClientOptions one name that is set and reads "on"; 'system.none' is left unset and
        // must read nil.
        k.SetClientOption(String("system.test"), String("on"));
        lua_register(w.L(), "__hooks", Hooks);
        lua_register(w.L(), "__count", Count);
        lua_register(w.L(), "__then", Then);
        lua_register(w.L(), "__now", SetNow);
        lua_register(w.L(), "__table", ReadTable);
        SetGlobal(w, "WORK", oTree->Path("work"));
        // The root is the folder that holds work, so refusing it shows that being a parent of an
        // allowed folder gives no access.
        SetGlobal(w, "OUTSIDE", oTree->Root());
        // The size that ScreenModes expects to read back as the current resolution, unless
        // __nodisplay has made the query fail.
        oDisplay.iDesktopWidth = 1280;
        oDisplay.iDesktopHeight = 800;
    }
    void Finish( VelmoTest::ScriptWorld & ) override
    {
        Kernel &k = *Kernel::GetInstance();
        k.SetOpenURLCallback(nullptr, nullptr);
        k.SetCacheAddFileCallback(nullptr, nullptr);
        k.SetCacheGetFileStatusCallback(nullptr, nullptr);
        k.SetPackLaunchCallback(nullptr, nullptr);
        for (VLMX::AIFunction &f : aFunctions) k.UnregisterClientFunction(String(f.pName));
        // Cleared before the tree is dropped below, so the Kernel does not keep a work path into a
        // folder that is gone.
        k.SetWorkPath(String());
        // Undoes __mode, which writes both fields directly. The first client type read in
        // ClientTypeFromTheKernel expects 0, so it depends on these starting values.
        k.eMode = Kernel::kModeClient;
        k.eClientType = Kernel::kClientTypeStandalone;
        LocationManager &l = *k.GetLocationManager();
        // The order matters from here to the end of the location calls. Support and the Follow
        // callbacks come first, whether or not the case used __location, so that switching off
        // runs against a host that supports the service and answers. Only then are the callbacks
        // and the support taken away, which gives the next case the unsupported state that
        // LocationAndHeadingWhileDisabled expects.
        l.ExternalSetLocationSupported(true);
        l.ExternalSetHeadingSupported(true);
        l.ExternalSetEnableLocationCallback(Follow, nullptr);
        l.ExternalSetEnableHeadingCallback(Follow, nullptr);
        l.EnableLocation(false);
        l.EnableHeading(false);
        l.ExternalSetEnableLocationCallback(nullptr, nullptr);
        l.ExternalSetEnableHeadingCallback(nullptr, nullptr);
        l.ExternalSetLocationSupported(false);
        l.ExternalSetHeadingSupported(false);
        // Takes Now out again, so that later tests in the same process do not run on the fixed
        // time.
        SystemUtils::SetClock(nullptr);
        oTree.reset();
        pWorld = nullptr;
    }
    static void SetGlobal( VelmoTest::ScriptWorld &w, const char *pName, const std::string &s )
    {
        lua_pushstring(w.L(), s.c_str());
        // Pops the string it stores, so the Lua stack is left as it was found.
        lua_setglobal(w.L(), pName);
    }
    // The harness table's elements, "|"-separated
    static int ReadTable( lua_State *L )
    {
        std::string s;
        // The handle has to name a live table. If there is none, the pointer is null, the loop
        // below does not run and the script gets an empty string.
        const AIVariable::TableType *t = static_cast<const AIVariable::TableType *>(pWorld->LiveObject(AIStack::kHandleTable));
        for (uint32_t i = 0; t && i < t->GetCount(); ++i)
            s += (i ? "|" : "") + std::string((*t)[i].GetStringValue().GetSafeBuffer());
        // Lua makes its own copy of the text, so the local string may go away on return.
        lua_pushstring(L, s.c_str());
        return 1;
    }

    static VelmoTest::ScriptWorld *pWorld;
    ScopedEnv oTimeZone { "TZ", "UTC" };
    // A member, so each test starts with a fresh display and a failure switched on by __nodisplay
    // does not carry over.
    FakeDisplayPlatform oDisplay;
    std::unique_ptr<VelmoTest::TempTree> oTree;
};
VelmoTest::ScriptWorld *SystemTest::pWorld = nullptr;

// In each row the script text is followed by the values it must return, written as the harness
// prints them, and then by the warnings it must log. A null in the last place marks a row whose
// warnings are checked in RefusedFoldersAreReported instead. Months count from 0 and weekdays from
// Sunday as 0: for 2214172798, which is 23:59:58 on Wednesday 29 February 2040, the row expects
// month 1, weekday 3 and 86400 - 2 = 86398 seconds of the day.
const ScriptCase aCases[] = {
    // Operating system, client and screen
    { "LinuxIsReportedTruthfully", "", 0,
      "local s = system.getOSVersionString() return system.getOSType(), system.kOSTypeLinux, system.kOSTypeWindows, "
      "string.sub(s, 1, 6), string.len(s) > 6, system.getOSLanguage() == system.getLanguage()",
      "4, 4, 1, \"Linux \", true, true", "" },
    { "ClientTypeFromTheKernel", "", 0,
      "local a = system.getClientType() __mode(1, 1) local b = system.getClientType() __mode(0, 1) local c = system.getClientType() "
      "return a, b, c, system.kClientTypeStandalone, system.kClientTypeEmbedded, system.kClientTypeEditor",
      "0, 1, 2, 0, 1, 2", "" },
    { "ClientOptions", "", 0,
      "return system.getClientConfigString('system.test'), system.getClientConfigString('system.none'), system.getClientConfigString()",
      "\"on\", nil, nil", "" },
    { "ScreenModes", "", 0,
      "local w, h = system.getCurrentScreenResolution() local n = system.getSupportedScreenResolutionCount() "
      "local a, b = system.getSupportedScreenResolutionAt(-1) local c, d = system.getSupportedScreenResolutionAt(n) "
      "return w, h, a, b, c, d, system.getGPUCapability(21), system.getGPUCapability(-1)",
      "1280, 800, nil, nil, nil, nil, false, false", "" },
    { "CurrentScreenUnknown", "", 0,
      "__nodisplay() return system.getCurrentScreenResolution()", "nil, nil", "" },
    // Host functions
    { "CallClientFunctionConvertsEachType", "", 0,
      "return __then(system.callClientFunction('echo', 1, 'text', true, nil, __handle(2), { }, false))",
      "1, \"text\", true, nil, <h:2>, nil, false, \"7: n1 stext true nil h1 nil false\"", "" },
    { "CallClientFunctionCapsArgumentsAndResults", "", 0,
      "local t = { } for i = 1, 40 do t[i] = i end "
      "local a = __count(system.callClientFunction('echo', unpack(t))) local b = __count(system.callClientFunction('many')) "
      "local c = { system.callClientFunction('many') } return a, b, c[32], string.sub(__hooks(), 1, 4)",
      "32, 32, 32, \"32: \"", "" },
    { "CallClientFunctionResults", "", 0,
      "local a, b = system.callClientFunction('nilnumber') "
      "return a, b, __count(system.callClientFunction('odd')), system.callClientFunction('odd'), system.callClientFunction('nulltext')",
      "nil, 7, 1, 1, \"\", <h:none>", "" },
    { "UnknownClientFunctionsGiveNothing", "", 0,
      "return __count(system.callClientFunction('nothere', 1)), __count(system.callClientFunction('nocallback')), "
      "__count(system.callClientFunction()), __count(system.callClientFunction(__handle(2)))",
      "0, 0, 0, 0", "" },
    // Date and time
    { "DateAndTimeFromTheClock", "", 0,
      "return system.getYear(), system.getMonth(), system.getDayOfMonth(), system.getDayOfWeek(), system.getTimeOfDay(), "
      "system.getUnixTimestampString()",
      "2021, 0, 2, 6, 3723, \"1609549323\"", "" },
    { "TimestampsAfter2038KeepAllTheirBits", "", 0,
      "__now(2214172798) return system.getYear(), system.getMonth(), system.getDayOfMonth(), system.getDayOfWeek(), "
      "system.getTimeOfDay(), system.getUnixTimestampString()",
      "2040, 1, 29, 3, 86398, \"2214172798\"", "" },
    // Location and heading
    { "LocationAndHeadingWhileDisabled", "", 0,
      "return system.areLocationUpdatesSupported(), system.enableLocationUpdates(true), "
      "system.getLastKnownHeading(), system.getLastKnownTrueHeading(), system.getLastKnownLocation()",
      "false, false, -1, -1, 0, 0, 0", "" },
    { "LocationAndHeadingOnceEnabled", "", 0,
      "__location() local a = system.enableLocationUpdates(true) local b = system.enableHeadingUpdates(1) "
      "local x, y, z = system.getLastKnownLocation() return a, b, system.areLocationUpdatesEnabled(), x, y, z, "
      "system.getLastKnownHeading(), system.getLastKnownTrueHeading(), system.enableHeadingUpdates(), system.getLastKnownHeading()",
      "true, true, true, 48.5, 2.25, 35, 90, 92, false, -1", "" },
    { "PersistentStorage", "", 0,
      "return system.hasPersistentStorageManager(), system.openPersistentStorageManager(3, 4), system.openPersistentStorageManager()",
      "false, false, false", "" },
    // URLs and packs
    { "OpenURLScreensTheTextOnly", "", 0,
      "system.openURL('http://h/a', '_blank') system.openURL('mailto:x@y') system.openURL('http://h/a b', 't') "
      "system.openURL('http://h/\\n') system.openURL() return __hooks()",
      "\"open http://h/a _blank | open mailto:x@y \"", "" },
    // A local pack reaches the launch hook as the path its check resolved, the work folder written WORK here
    { "PacksReachTheHostAfterTheURICheck", "", 0,
      "system.install('http://h/p.stk') local a = system.isInstalled('HTTPS://h/p.stk') local b = system.getInstallationStatus('game.stk') "
      "system.install('http://h/My Game.stk') system.install('http://h/a\\r\\nX: 1\\1\\200') local g = system.getInstallationStatus('http://h/My Game.stk') "
      "local c = system.launch('http://h/p.stk', 'http://h/c.xml') local d = system.launch('p.stk') local e = system.launch('none.stk') "
      "local f = system.launch('file://sub/../p.stk', 'sub/deep.txt') local k = system.launch('http://h/My Game.stk', 'http://h/s c.xml') "
      "local h = __hooks() local i, j = string.find(h, WORK, 1, true) while i do h = string.sub(h, 1, i - 1) .. 'WORK' .. string.sub(h, j + 1) i, j = string.find(h, WORK, 1, true) end "
      "return a, b, c, d, e, f, k, h",
      "false, 0.5, true, true, false, true, true, \"add [] http://h/p.stk | status HTTPS://h/p.stk | status game.stk | "
      "add [] http://h/My%20Game.stk | add [] http://h/a%0D%0AX:%201%01%C8 | status http://h/My%20Game.stk | "
      "launch http://h/p.stk [http://h/c.xml] | launch file://WORK/p.stk [] | launch file://WORK/p.stk [file://WORK/sub/deep.txt] | "
      "launch http://h/My%20Game.stk [http://h/s%20c.xml]\"", "" },
    // Each refused install says why in one warning (a local name outside the folders in the
    // confinement's words); a refused address reads -1, never a pending 0
    { "RefusedPackURIsReachNoHook", "", 0,
      "system.install('ftp://h/p') system.install('../p.stk') system.install('/etc/passwd') system.install('http://') "
      "system.install('my game.stk') "
      "local a = system.isInstalled('file:///etc/x') local b = system.getInstallationStatus('file://%2e%2e/p') "
      "local c = system.launch('javascript:x', '') local d = system.launch('http://h/p', '../c.xml') local e = system.launch() "
      "local f = system.getInstallationStatus('ftp://h/p') "
      "return a, b, c, d, e, f, __hooks()",
      "false, -1, false, false, false, -1, \"\"",
      "warning 0 Pack 'ftp://h/p' cannot be installed: only http, https and local packs can be installed\n"
      "warning 0 Local file '../p.stk' is outside the allowed folders\nwarning 0 Local file '/etc/passwd' is outside the allowed folders\n"
      "warning 0 Pack 'http://' cannot be installed: it names no host\n"
      "warning 0 Pack 'my%20game.stk' cannot be installed: a local name may hold no blank or control byte\n"
      "warning 0 Local file 'file:///etc/x' is outside the allowed folders\nwarning 0 Local file 'file://%2e%2e/p' is outside the allowed folders\n"
      "warning 0 Local file '../c.xml' is outside the allowed folders" },
    // Folders and listings
    { "UserFoldersUseSlashes", "", 0,
      "local h = system.getHomeDirectory() return string.find(h, '\\\\', 1, true), type(system.getDocumentsDirectory()), "
      "type(system.getPicturesDirectory())",
      "nil, \"string\", \"string\"", "" },
    { "FindFilesSortedAndAppended", "", 0,
      "local t = __handle(8) table.add(t, 'kept') local a = system.findFiles(t, WORK, '*.txt') local b = system.findFiles(t, WORK, '*.none') "
      "local c = system.findFiles(t, 'sub', '*') return a, b, c, __table()",
      "true, false, true, \"kept|A.txt|b.txt|C.TXT|deep.txt\"", "" },
    { "FindFilesRefusesOtherFoldersAndPatterns", "", 0,
      "local t = __handle(8) return system.findFiles(t, OUTSIDE, '*'), system.findFiles(t, WORK .. '/..', '*'), "
      "system.findFiles(t, WORK, '../*'), system.findFiles(t, WORK, 'sub/*'), system.findFiles(t, WORK, 'sub\\\\*'), "
      "system.findFiles(t, WORK, ''), system.findFiles(t, '/etc', '*'), system.findFiles(__handle(2), WORK, '*'), "
      "system.findFiles(nil, WORK, '*'), __table()",
      "false, false, false, false, false, false, false, false, false, \"\"", nullptr },     // warnings: RefusedFoldersAreReported
    { "FindDirectoriesSorted", "", 0,
      "local t = __handle(8) local a = system.findDirectories(t, WORK) local b = system.findDirectories(t, WORK .. '/empty') "
      "local c = system.findDirectories(t, '../') local d = system.findDirectories(__handle(11), WORK) return a, b, c, d, __table()",
      "true, false, false, false, \"alpha|empty|sub|Zed\"", "warning 0 Local file '../' is outside the allowed folders" },
    { "FreeSpaceInsideTheRootsOnly", "", 0,
      "local n = system.getDirectoryFreeSpace(WORK) return type(n), n > 0, system.getDirectoryFreeSpace(OUTSIDE), "
      "system.getDirectoryFreeSpace('/'), system.getDirectoryFreeSpace('../x'), system.getDirectoryFreeSpace('missing')",
      "\"number\", true, nil, nil, nil, nil", nullptr },                                       // warnings: RefusedFoldersAreReported
};

// Writes the two Kernel fields from the script's numbers without a range check, so a case must
// pass valid values. The case expects __mode(1, 1) to read as embedded (1) and __mode(0, 1) as
// editor (2), so in mode 0 the client type field does not decide the answer.
int SetMode( lua_State *L )
{
    Kernel::GetInstance()->eMode = Kernel::Mode(uint32_t(lua_tonumber(L, 1)));
    Kernel::GetInstance()->eClientType = Kernel::ClientType(uint32_t(lua_tonumber(L, 2)));
    return 0;
}

// Makes both services available and supplies readings, but leaves them switched off; the script
// enables them itself and must then see these values. After heading updates are switched off again
// the heading must read -1, although 90 was supplied.
int SetLocation( lua_State * )
{
    LocationManager &l = *Kernel::GetInstance()->GetLocationManager();
    l.ExternalSetLocationSupported(true);
    l.ExternalSetHeadingSupported(true);
    l.ExternalSetEnableLocationCallback(Follow, nullptr);
    l.ExternalSetEnableHeadingCallback(Follow, nullptr);
    // These values are exact in a float, so they come back as 48.5, 2.25 and 35 with no rounding
    // in the expected text.
    l.ExternalUpdateLocation(48.5f, 2.25f, 35.0f);
    l.ExternalUpdateHeading(90.0f, 92.0f);
    return 0;
}

// Adds the helpers that change state during a script: client mode, location readings and a failing
// display. It relies on Finish of the base class to undo what they change in the Kernel.
class SystemCaseTest : public SystemTest
{
protected:
    void Prepare( VelmoTest::ScriptWorld &w ) override
    {
        // Comes first, so the Kernel, the tree and the common helpers are in place before the
        // extra ones are registered.
        SystemTest::Prepare(w);
        pCurrent = this;
        lua_register(w.L(), "__mode", SetMode);
        lua_register(w.L(), "__location", SetLocation);
        // Lua takes a plain function pointer, so the lambda may capture nothing and reaches the
        // fixture's display through pCurrent.
        lua_register(w.L(), "__nodisplay", []( lua_State * ) { pCurrent->oDisplay.bFailDesktopBounds = true; return 0; });
    }
    static SystemCaseTest *pCurrent;
};
SystemCaseTest *SystemCaseTest::pCurrent = nullptr;

} // namespace

// The table runs on SystemCaseTest, not on its base, because some rows call __mode, __location or
// __nodisplay, which are registered only there.
VELMO_SCRIPT_CASES(SystemCaseTest, System, aCases)

// Each folder that the confinement refuses to list or measure is reported once, by the name the
// script gave; the listing and the measure give their failure values
TEST_F(SystemCaseTest, RefusedFoldersAreReported)
{
    const std::string sWork = oTree->Path("work");
    // Five ways to leave the work folder: its parent by name, the parent through "..", a system
    // folder, the file system root and a relative path that climbs out.
    for (const std::string &sName : { oTree->Root(), sWork + "/..", std::string("/etc"), std::string("/"), std::string("../x") })
    {
        // The name goes into the Lua source unescaped, so a name added to the list must hold no
        // single quote or backslash.
        const std::string sQuoted = "'" + sName + "'";
        const std::pair<std::string, const char *> aCalls[] = {
            { "return system.findFiles(__handle(8), " + sQuoted + ", '*')", "false" },
            { "return system.findDirectories(__handle(8), " + sQuoted + ")", "false" },
            { "return system.getDirectoryFreeSpace(" + sQuoted + ")", "nil" },
        };
        for (const auto &[sCall, pResult] : aCalls)
        {
            // Empties the log first, so the check below sees only what this one call wrote.
            w->TakeLog();
            EXPECT_EQ(w->Call(sCall), pResult) << sCall;
            // Compares the whole log, so a second warning fails the test just as a missing one
            // does, and so does a warning that gives a resolved path in place of the name the
            // script used.
            EXPECT_EQ(w->TakeLog(), std::vector<std::string>{ "warning 0 Local file '" + sName + "' is outside the allowed folders" }) << sCall;
        }
    }
}

// One row per capability flag: the capabilities it turns on, on an uninitialised steerable device
TEST(AIScriptAPI_System, GPUCapabilitiesFollowTheDeviceCaps)
{
    typedef GFXDevice::Caps Caps;
    // The ten capabilities that come on together once framebuffer objects, fragment programs and a
    // usable texture kind are all there. Rows that need one thing more, such as draw buffers for
    // 18 or volume textures for 20, add to this set.
    const std::set<uint32_t> kScreen = { 2, 3, 4, 6, 8, 10, 12, 15, 17, 19 };
    // Takes the set by value, so kScreen itself stays unchanged: With(kScreen, { 18 }) is a new
    // set of eleven.
    auto With = []( std::set<uint32_t> a, std::initializer_list<uint32_t> b ) { a.insert(b); return a; };
    // pSet is a plain function pointer, so the lambdas in the rows must capture nothing.
    struct Row { const char *pName; void (*pSet)( Caps & ); GFXDevice::Driver eDriver; bool bMultiSampling; std::set<uint32_t> aOn; };
    // Some rows differ in one thing only, to show what that thing decides. Cube maps complete the
    // screen effects on Direct3D 11 but leave only 2 on OpenGL. Multisampling takes 7, 11 and 13
    // away from otherwise equal depth caps. Capability 14 comes on for OpenGL and not for Direct3D
    // 9 with the same caps.
    const Row aRows[] = {
        { "nothing",            []( Caps & ) { },                                                           GFXDevice::kDriverOpenGL, false, { } },
        { "hardware",           []( Caps &c ) { c.bHardwareRendering = true; },                             GFXDevice::kDriverOpenGL, false, { 0 } },
        { "vertex programs",    []( Caps &c ) { c.bVertexPrograms = true; },                                GFXDevice::kDriverOpenGL, false, { 1 } },
        { "screen effects",     []( Caps &c ) { c.bFramebufferObjects = c.bFragmentPrograms = c.bRectangleTextures = true; },
                                                                                                            GFXDevice::kDriverDirect3D9, false, kScreen },
        { "D3D11 textures",     []( Caps &c ) { c.bFramebufferObjects = c.bFragmentPrograms = c.bCubeMapTextures = true; },
                                                                                                            GFXDevice::kDriverDirect3D11, false, kScreen },
        { "GL cube maps",       []( Caps &c ) { c.bFramebufferObjects = c.bFragmentPrograms = c.bCubeMapTextures = true; },
                                                                                                            GFXDevice::kDriverOpenGL, false, { 2 } },
        { "shadows",            []( Caps &c ) { c.bFramebufferObjects = c.bShadowComparison = true; },      GFXDevice::kDriverOpenGL, false, { 5 } },
        { "depth effects",      []( Caps &c ) { c.bFramebufferObjects = c.bFragmentPrograms = c.bRectangleTextures = c.bDepthTextures = c.bDepthEffects = true; },
                                                                                                            GFXDevice::kDriverDirect3D9, false, With(kScreen, { 7, 11, 13 }) },
        { "multisampled",       []( Caps &c ) { c.bFramebufferObjects = c.bFragmentPrograms = c.bRectangleTextures = c.bDepthTextures = c.bDepthEffects = true; },
                                                                                                            GFXDevice::kDriverDirect3D9, true, kScreen },
        { "occlusion",          []( Caps &c ) { c.bOcclusionQueries = true; },                              GFXDevice::kDriverOpenGL, false, { 9 } },
        { "GL antialiasing",    []( Caps &c ) { c.bFragmentPrograms = c.bRectangleTextures = true; },       GFXDevice::kDriverOpenGL, false, { 2, 14 } },
        { "D3D9 no antialiasing", []( Caps &c ) { c.bFragmentPrograms = c.bRectangleTextures = true; },     GFXDevice::kDriverDirect3D9, false, { 2 } },
        { "anisotropic",        []( Caps &c ) { c.bAnisotropicFiltering = true; },                          GFXDevice::kDriverOpenGL, false, { 16 } },
        { "draw buffers",       []( Caps &c ) { c.bFramebufferObjects = c.bFragmentPrograms = c.bRectangleTextures = c.bDrawBuffers = true; },
                                                                                                            GFXDevice::kDriverDirect3D9, false, With(kScreen, { 18 }) },
        { "volume textures",    []( Caps &c ) { c.bFramebufferObjects = c.bFragmentPrograms = c.bRectangleTextures = c.bVolumeTextures = true; },
                                                                                                            GFXDevice::kDriverDirect3D9, false, With(kScreen, { 20 }) },
    };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(r.pName);
        GFXDeviceTestAccess d;
        // Clears every cap before the row sets its own, so a row's result depends only on what it
        // names.
        d.MutableCaps() = Caps();
        r.pSet(d.MutableCaps());
        d.SetDriver(r.eDriver);
        d.SetMultiSampling(r.bMultiSampling);
        // Each index is checked both ways, so a capability that is on without being listed fails
        // too. The loop runs two past the last constant, 20, so 21 and 22 must read false in each
        // row.
        for (uint32_t i = 0; i <= 22; ++i) EXPECT_EQ(AIScriptAPI_System::GetGPUCapability(&d, i), r.aOn.count(i) == 1) << "capability " << i;
        // This is -1 taken as an unsigned 32-bit number. An index this far out of range must read
        // false as well.
        EXPECT_FALSE(AIScriptAPI_System::GetGPUCapability(&d, 0xFFFFFFFFu));
    }
    // With no device the answer is false, even for an index that exists.
    EXPECT_FALSE(AIScriptAPI_System::GetGPUCapability(nullptr, 0));
}

// The record tables, transcribed from the packages' tables: names in order, hidden records,
// results and parameters of a few, notes, and every constant with its value
namespace {

// Joins the names with single spaces in table order, so one comparison catches a missing, added,
// renamed or moved record. With bHiddenOnly false the hidden records are listed too; with it true
// they are the only ones.
std::string Names( const ScriptAPIPackage &p, bool bHiddenOnly )
{
    std::string s;
    for (uint32_t i = 0; i < p.GetFunctionCount(); ++i)
        if (!bHiddenOnly || p.GetFunctionAt(i)->bHidden) s += (s.empty() ? "" : " ") + std::string(p.GetFunctionAt(i)->pName);
    return s;
}

// Writes each constant as name=value in table order. The value is read from the number member of
// the union, so this fits only packages whose constants are numbers.
std::string Constants( const ScriptAPIPackage &p )
{
    std::string s;
    for (uint32_t i = 0; i < p.GetConstantCount(); ++i)
    {
        char a[96];
        // The size limit cuts an overlong name instead of writing past the buffer. The longest
        // entry now is about half the 96 bytes; a name that was cut would make the comparison
        // fail.
        std::snprintf(a, sizeof a, "%s%s=%g", s.empty() ? "" : " ", p.GetConstantAt(i)->pName, double(p.GetConstantAt(i)->uValue.fNumber));
        s += a;
        // The check sits in the helper, so each table passed through it is also checked to have no
        // hidden constant.
        EXPECT_FALSE(p.GetConstantAt(i)->bHidden) << p.GetConstantAt(i)->pName;
    }
    return s;
}

} // namespace

TEST(AIScriptAPI_SystemRecords, SystemMatchesTheTranscribedTable)
{
    const ScriptAPIPackage &p = AIScriptAPI_System::oInstance;
    EXPECT_STREQ(p.GetName(), "system");
    // The order counts as much as the names, because the checks below pick records by index: 16 is
    // callClientFunction, 29 getLastKnownLocation, 41 findFiles and 47 launch. A record put in
    // earlier moves all of these.
    EXPECT_EQ(Names(p, false),
        "getOSType getOSVersion getOSVersionString getOSLanguage getGPUModelDescription getGPUDriverDescription "
        "getGPUCapability getDeviceUniqueIdentifier getDeviceModel getDeviceName getSupportedScreenResolutionCount "
        "getSupportedScreenResolutionAt getCurrentScreenResolution getCurrentScreenPixelAspectRatio getClientType "
        "getClientConfigString callClientFunction setWakeLock getClipboardText setClipboardText getYear getMonth "
        "getDayOfMonth getDayOfWeek getTimeOfDay getUnixTimestampString areLocationUpdatesSupported "
        "areLocationUpdatesEnabled enableLocationUpdates getLastKnownLocation areHeadingUpdatesSupported "
        "areHeadingUpdatesEnabled enableHeadingUpdates getLastKnownHeading getLastKnownTrueHeading "
        "hasPersistentStorageManager openPersistentStorageManager openURL getHomeDirectory getDocumentsDirectory "
        "getPicturesDirectory findFiles findDirectories getDirectoryFreeSpace install isInstalled "
        "getInstallationStatus launch getLanguage");
    EXPECT_EQ(Names(p, true), "getClientConfigString getLanguage");
    // Record 48, getLanguage, is a hidden second name for record 3, getOSLanguage, so both must
    // point to the same function.
    EXPECT_EQ(p.GetFunctionAt(48)->pFunction, p.GetFunctionAt(3)->pFunction);
    // Only record 37, openURL, carries a note. The others must hold an empty string and not null,
    // since EXPECT_STREQ tells the two apart.
    for (uint32_t i = 0; i < p.GetFunctionCount(); ++i)
        EXPECT_STREQ(p.GetFunctionAt(i)->pNote, i == 37 ? "Call this function to open an URL." : "") << i;
    EXPECT_STREQ(p.GetFunctionAt(1)->pResultNames, "nMajor, nMinor, nBugfix");
    EXPECT_STREQ(p.GetFunctionAt(16)->pParameterNames, "sName, ...");
    EXPECT_STREQ(p.GetFunctionAt(16)->pResultNames, "...");
    EXPECT_STREQ(p.GetFunctionAt(29)->pResultNames, "nLatitude, nLongitude, nAltitude");
    EXPECT_STREQ(p.GetFunctionAt(41)->pParameterNames, "tResult, sDirectory, sFilter");
    EXPECT_STREQ(p.GetFunctionAt(47)->pParameterNames, "sPackURI, sConfURI");
    // The constants are compared in table order, which does not follow their values: Linux, 4,
    // comes before Windows, 1. Sorting the table by value would fail here.
    EXPECT_EQ(Constants(p),
        "kOSTypeLinux=4 kOSTypeMac=3 kOSTypeSymbian=6 kOSTypeWindows=1 kOSTypeWindowsCE=2 kOSTypeIPhone=7 kOSTypeWii=8 "
        "kOSTypeAngstrom=9 kOSTypeAndroid=10 kOSTypePSP=11 kOSTypePalm=12 kOSTypePS3=13 kOSTypeXbox360=5 kOSType3DS=16 "
        "kOSTypeBada=17 kOSTypeBrew=18 kOSTypeBlackBerry=23 kOSTypePSVita=22 kOSTypeNaCl=14 kOSTypeFlash=21 kOSTypeWinRT=24 "
        "kClientTypeStandalone=0 kClientTypeEmbedded=1 kClientTypeEditor=2 "
        "kLanguageUnknown=0 kLanguageAlbanian=1 kLanguageArabic=2 kLanguageBulgarian=4 kLanguageCatalan=5 kLanguageCzech=7 "
        "kLanguageDanish=8 kLanguageDutch=9 kLanguageEnglish=10 kLanguageFinnish=11 kLanguageFrench=12 kLanguageGerman=13 "
        "kLanguageGreek=14 kLanguageHebrew=15 kLanguageHungarian=16 kLanguageIcelandic=17 kLanguageItalian=18 "
        "kLanguageJapanese=19 kLanguageKorean=20 kLanguageNorwegian=21 kLanguagePolish=22 kLanguagePortuguese=23 "
        "kLanguageRomanian=25 kLanguageRussian=26 kLanguageSerboCroatian=27 kLanguageSlovak=28 kLanguageSpanish=29 "
        "kLanguageSwedish=30 kLanguageThai=31 kLanguageTurkish=32 kLanguageUrdu=33 kLanguageSimplifiedChinese=6 "
        "kLanguageTraditionalChinese=34 kLanguageBrazilianPortuguese=35 kLanguageBritishEnglish=36 "
        "kGPUCapabilityHardwareRenderingSupport=0 kGPUCapabilityVertexShaderSupport=1 kGPUCapabilityPixelShaderSupport=2 "
        "kGPUCapabilityBloomFilterSupport=3 kGPUCapabilityMonochromeFilterSupport=4 kGPUCapabilityDynamicShadowsSupport=5 "
        "kGPUCapabilityMotionBlurFilterSupport=6 kGPUCapabilityDepthBlurFilterSupport=7 kGPUCapabilityDistortionFilterSupport=8 "
        "kGPUCapabilityHardwareOcclusionSupport=9 kGPUCapabilityContrastFilterSupport=10 kGPUCapabilityVelocityBlurFilterSupport=11 "
        "kGPUCapabilityDistortionMapFilterSupport=12 kGPUCapabilitySoftParticlesSupport=13 kGPUCapabilityAntialiasingFilterSupport=14 "
        "kGPUCapabilityDistortionMeshFilterSupport=15 kGPUCapabilityAnisotropicTextureFilteringSupport=16 "
        "kGPUCapabilityOffscreenRenderingSupport=17 kGPUCapabilityAmbientOcclusionFilterSupport=18 "
        "kGPUCapabilityGammaFilterSupport=19 kGPUCapabilityColorGradingFilterSupport=20");
}

TEST(AIScriptAPI_SystemRecords, VideoServerAndSessionMatchTheTranscribedTables)
{
    const ScriptAPIPackage &v = AIScriptAPI_Video::oInstance, &s = AIScriptAPI_Server::oInstance, &t = AIScriptAPI_Session::oInstance;
    EXPECT_STREQ(v.GetName(), "video");
    EXPECT_EQ(Names(v, false),
        "getCaptureDeviceCount getCaptureDeviceNameAt setActiveCaptureDevice startCaptureToPixelMap stopCapture "
        "getCaptureWidth getCaptureHeight getCaptureHorizontalFlip setCaptureWidth setCaptureHeight setCaptureRate "
        "setCaptureHorizontalFlip");
    // An empty text means that the video package has no hidden record.
    EXPECT_EQ(Names(v, true), "");
    EXPECT_EQ(v.GetConstantCount(), 0u);
    EXPECT_STREQ(v.GetFunctionAt(3)->pParameterNames, "sPixelMapName");
    EXPECT_STREQ(v.GetFunctionAt(3)->pResultNames, "bOK");
    EXPECT_STREQ(s.GetName(), "server");
    EXPECT_EQ(Names(s, false),
        "getStatus getName getCurrentPingDelay getAveragePingDelay getSessionCount getSessionNameAt "
        "getSessionUserCountAt setCurrentSession getCurrentSession sendEvent");
    // sendEvent is the last record, index 9, and the only hidden one; its parameter names are
    // still checked on the next line.
    EXPECT_EQ(Names(s, true), "sendEvent");
    EXPECT_STREQ(s.GetFunctionAt(9)->pParameterNames, "hServer, sAIModel, sEvent, ...");
    EXPECT_STREQ(s.GetFunctionAt(8)->pResultNames, "hSession");
    EXPECT_STREQ(t.GetName(), "session");
    EXPECT_EQ(Names(t, false), "getStatus getName");
    // Server and session share the same three status constants in the same order, so one loop
    // covers both. Video stays out because it has no constants, as checked above.
    for (const ScriptAPIPackage *p : { &s, &t })
    {
        EXPECT_EQ(Constants(*p), "kStatusConnected=2 kStatusPending=1 kStatusNone=0");
        for (uint32_t i = 0; i < p->GetFunctionCount(); ++i) EXPECT_STREQ(p->GetFunctionAt(i)->pNote, "");
    }
}
