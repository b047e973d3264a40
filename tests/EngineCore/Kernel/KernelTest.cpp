/*
 * Drives the engine's Kernel singleton through its interface and checks what it builds, refuses,
 * forwards to the host and gives back. Tests on the KernelTest fixture get a Kernel already
 * initialised in client mode and shut down afterwards, while the plain tests handle setup
 * themselves because they look at the state around Init and Shutdown. The Kernel instance is
 * shared by the whole process, so a value that outlives Shutdown, such as the data profile name or
 * a client function, has to be reset by the test that set it. Log and host callbacks are plain
 * function pointers, so they record into file-level vectors, which a test clears just before the
 * step it wants to observe.
 */
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Model/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Scripting/Script.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "support/ImageFixtures.h"
#include "support/StringPools.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>
#include <ode/ode.h>

#include <chrono>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Reaches the protected parts on their own.
struct KernelAccess : Kernel
{
    // Static, so category registration can run with the log alone, without a Kernel having been
    // initialised.
    static void Register( ) { RegisterLogCategories(); }
    // Handed out by reference so that a test can change the limit. The field is static and keeps
    // its value after Shutdown, so whoever changes it must put the old value back.
    static float &WaitLimit( ) { return fPendingLoadWaitLimit; }
};

std::string Name( int iCategory )
{
    const char *p = Log::GetCategoryName(iCategory);
    return p ? p : "<none>";
}

// File-level because the log callbacks receive no context pointer that could lead to a test's own
// storage. Each text is copied into a std::string, so an entry does not depend on how long the log
// keeps its buffer.
std::vector<std::string> aWarnings;
std::vector<std::string> aMessages;
void OnWarning( int, const char *p ) { aWarnings.push_back(p); }
void OnMessage( int, const char *p ) { aMessages.push_back(p); }

// Scope guard for the two log callbacks: they are removed even when a failed ASSERT leaves the
// test early. The destructor sets them to null and restores nothing, so two captures must not
// overlap. The recorded texts stay readable until the next capture is constructed.
struct LogCapture
{
    LogCapture( )  { aWarnings.clear(); aMessages.clear(); Log::SetWarningCallback(OnWarning); Log::SetMessageCallback(OnMessage); }
    ~LogCapture( ) { Log::SetWarningCallback(nullptr); Log::SetMessageCallback(nullptr); }
};

// A resource whose background load can be held back.
class PendingResource : public Resource
{
public:
    PendingResource( ) : Resource(kTypeTexture) { }
    // The last reference deletes the object through Memory, matching the Memory::New that made it.
    // The counter is static, so raising it after the delete touches nothing of the freed object.
    void        Release         ( ) override        { if (DropReference()) { PendingResource *p = this; Memory::Delete(p); ++iDestroyed; } }
    bool        Load            ( ) override        { return true; }
    bool        Reload          ( ) override        { return true; }
    bool        Save            ( ) override        { return true; }
    // Stays false unless a test sets bFinished, so to anyone polling it the load looks unfinished
    // for as long as the test wants.
    bool        FinishLoading   ( ) override        { return bFinished; }
    bool        bFinished       = false;
    // Tells what became of an instance whose pointer may no longer be used. Tests set it to zero
    // right before the step they measure, so the expected value is the number destroyed by that
    // step alone.
    static int  iDestroyed;
};
int PendingResource::iDestroyed = 0;

class KernelTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    // A fatal failure here makes GoogleTest skip the test body, so no body runs on a Kernel that
    // did not start.
    void SetUp( ) override      { ASSERT_TRUE(k.Init(Kernel::kModeClient)); }
    // Also runs after tests that have already called Shutdown themselves. That works because
    // Shutdown on an uninitialised Kernel does nothing, which the first test below checks.
    void TearDown( ) override   { k.Shutdown(); }
};

} // namespace

TEST(Kernel, InitBuildsTablesAndNamesTheLogCategories)
{
    Kernel &k = *Kernel::GetInstance();
    ASSERT_TRUE(k.Init(Kernel::kModeClient));
    EXPECT_TRUE(k.bInitialized);
    EXPECT_NE(k.GetMainTimer(), nullptr);
    // Entry 0 of a CRC-32 table is zero by construction and would prove little, so entry 1 is the
    // one compared.
    EXPECT_EQ(Crc32::GetTable()[1], 0x77073096u);
    struct Case { int iCategory; const char *pName; } aCases[] = {
        { 0, "None" }, { 1, "Debug" }, { 2, "Rendering" }, { 3, "Load/Save" }, { 4, "Import/Export" },
        { 5, "Scripting" }, { 6, "Game" }, { 7, "Sound" }, { 8, "HUD" }, { 9, "Animation" }, { 116, "Network" },
        { 10, "<none>" }, { 102, "<none>" }, { 115, "<none>" },
    };
    for (const Case &c : aCases) EXPECT_EQ(Name(c.iCategory), c.pName) << c.iCategory;

    // A second Init changes nothing, not even the mode.
    Timer *pTimer = k.GetMainTimer();
    // The result is true although authoring mode is not taken, so a caller has to ask GetMode to
    // learn which mode is in force.
    EXPECT_TRUE(k.Init(Kernel::kModeAuthoring));
    EXPECT_EQ(k.GetMode(), Kernel::kModeClient);
    EXPECT_EQ(k.GetMainTimer(), pTimer);

    k.Shutdown();
    EXPECT_FALSE(k.bInitialized);
    EXPECT_EQ(k.GetMainTimer(), nullptr);
    // Category 1 was "Debug" a moment ago, so null shows that Shutdown drops the category names
    // too.
    EXPECT_EQ(Log::GetCategoryName(1), nullptr);
    k.Shutdown();                                   // not initialised: nothing
}

TEST(Kernel, RegistrationKeepsNamesGivenBefore)
{
    // The log is started by itself here, so that category 7 can be named before the Kernel's own
    // registration runs.
    Log::Init();
    Log::RegisterCategory(7, "Audio");
    KernelAccess::Register();
    // Registration passes over a category that already has a name: 7 stays "Audio" and does not
    // become "Sound", while 8 was still free and gets "HUD".
    EXPECT_EQ(Name(7), "Audio");
    EXPECT_EQ(Name(8), "HUD");
    // Pairs with Log::Init above. The name "Audio" must not carry over to a later test that
    // expects "Sound" for category 7.
    Log::Shutdown();
}

TEST(Kernel, WorkPathGetsATrailingSeparator)
{
    // Either kind of slash counts as a separator, so only "data" gains one. The empty path has to
    // stay empty, since a lone "/" would mean the root of the file system.
    struct Case { const char *pIn, *pOut; } aCases[] = {
        { "data", "data/" }, { "data/", "data/" }, { "data\\", "data\\" }, { "", "" },
    };
    Kernel &k = *Kernel::GetInstance();
    for (const Case &c : aCases)
    {
        k.SetWorkPath(String(c.pIn));
        EXPECT_STREQ(k.GetWorkPath().GetSafeBuffer(), c.pOut) << c.pIn;
    }
    // The Kernel outlives this test, so the path is emptied again for the next one.
    k.SetWorkPath(String());
}

TEST(Kernel, ServicesExistOnlyBetweenInitAndShutdown)
{
    Kernel &k = *Kernel::GetInstance();
    // Reads the pointers anew at each call, so the same list serves before Init, while initialised
    // and after Shutdown. As const void pointers, services of different types fit in one vector. A
    // new service belongs in this list to be covered by all three checks.
    auto Services = [&k]( ) {
        return std::vector<const void *>{
            k.GetMainTimer(), k.GetObjectFactory(), k.GetObjectModelFactory(), k.pResourceFactory, k.GetSceneFactory(),
            k.pGameFactory, k.pGFXDevice, k.pINPDevice, k.pSNDDevice, k.GetMoviePlayer(), k.GetVideoDevice(),
            k.GetParticleSystemUpdater(), k.GetSceneOceanUpdater(), k.pFileManager, k.GetLocationManager(),
            k.pLocalization, k.GetNetworkInfos(), k.GetAIScriptAPI(), k.GetAINativeAPI() };
    };
    for (const void *p : Services()) EXPECT_EQ(p, nullptr);
    // This path is set in order to be lost: the loop expects it to be empty after Init. A host
    // therefore has to set its work path after Init, not before.
    k.SetWorkPath(String("before"));
    VelmoTest::MakeStringPools();                               // they stay once made: not counted as the Kernel's
    // The baseline is read only once the string pools exist. Taken earlier, it would make their
    // first allocation look like a leak in the first round.
    const uint32_t iCount = Memory::GetAllocCount(), iSize = Memory::GetAllocSize();

    // The second round shows that Shutdown leaves a Kernel that can be initialised again, and it
    // catches memory kept at each restart. The round number goes into the failure message to tell
    // the two apart.
    for (int iCycle = 0; iCycle < 2; ++iCycle)
    {
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        for (const void *p : Services()) EXPECT_NE(p, nullptr);
        EXPECT_EQ(k.GetObjectFactory()->GetPoolCapacity(), 8192u);
        EXPECT_STREQ(k.GetObjectModelFactory()->GetRootDirectory().GetSafeBuffer(), "Models/");
        EXPECT_STREQ(k.GetSceneFactory()->GetRootDirectory().GetSafeBuffer(), "Scenes/");
        EXPECT_STREQ(k.pGameFactory->GetRootDirectory().GetSafeBuffer(), "Games/");
        EXPECT_TRUE(k.GetWorkPath().IsEmpty());     // Init empties the work path
        EXPECT_EQ(k.GetCurrentGame(), nullptr);
        EXPECT_EQ(k.GetMainRenderer(), nullptr);    // no initialised graphics device
        k.Shutdown();
        for (const void *p : Services()) EXPECT_EQ(p, nullptr);
        // Everything the Kernel made is given back.
        EXPECT_EQ(Memory::GetAllocCount(), iCount) << iCycle;
        EXPECT_EQ(Memory::GetAllocSize(), iSize) << iCycle;
    }
}

TEST(Kernel, InitLogsMemoryAndTheFullWidthThreadID)
{
    Kernel &k = *Kernel::GetInstance();
    // Installed before Init because the message under test is written during Init.
    LogCapture oLog;
    ASSERT_TRUE(k.Init(Kernel::kModeClient));
    ASSERT_FALSE(aMessages.empty());
    // The message about initialisation is the last one Init writes, hence back(). The reference is
    // good only while nothing more is pushed into the vector, so its last use comes before
    // Shutdown.
    const std::string &s = aMessages.back();
    char aPointer[32];
    // The expected text is made with the same "%p" at run time, because the form of a printed
    // pointer differs between C libraries. The cast through uintptr_t brings the ID to pointer
    // width first.
    std::snprintf(aPointer, sizeof aPointer, "%p", reinterpret_cast<void *>(uintptr_t(k.GetMainThreadID())));
    // rfind with start position 0 can match only at the beginning, so this is a "starts with"
    // test.
    EXPECT_EQ(s.rfind("VLMKernel initialized (memory used: ", 0), 0u) << s;
    // The label in front and the bracket behind fix both ends of the ID, so one printed with
    // digits missing would not be found.
    EXPECT_NE(s.find(std::string("main thread ID: ") + aPointer + ")"), std::string::npos) << s;
    k.Shutdown();
}

TEST_F(KernelTest, PackNameStack)
{
    EXPECT_TRUE(k.GetPackName().IsEmpty());
    k.PopPackName();                                // empty: nothing
    k.PushPackName(String("Outer/"));
    k.PushPackName(String("Inner/"));
    EXPECT_STREQ(k.GetPackName().GetSafeBuffer(), "Inner/");
    k.PopPackName();
    EXPECT_STREQ(k.GetPackName().GetSafeBuffer(), "Outer/");
    // "Outer/" is still on the stack at this point, so the empty name afterwards comes from
    // Shutdown and not from the pops. GetPackName still answers with an empty string once the
    // Kernel is down.
    k.Shutdown();                                   // the stack is emptied
    EXPECT_TRUE(k.GetPackName().IsEmpty());
}

TEST_F(KernelTest, LastAIErrorHoldsOneReferenceEach)
{
    Script *pScript = nullptr;
    // Create hands the test one reference. Recording the script adds the Kernel's own, which makes
    // the 2 expected below.
    ASSERT_TRUE(Script::Create(&pScript));
    PendingResource *pModel = Memory::New<PendingResource>();
    k.SetLastAIErrorScriptLine(42);
    k.SetLastAIErrorScript(pScript);
    k.SetLastAIErrorModel(pModel);
    EXPECT_EQ(k.GetLastAIErrorScript(), pScript);
    EXPECT_EQ(k.GetLastAIErrorScriptLine(), 42u);
    EXPECT_EQ(pScript->GetRefCount(), 2u);
    // One reference is taken for one given up, so the count must neither grow to 3 nor fall to 1.
    k.SetLastAIErrorScript(pScript);                // the same one again stays alive
    EXPECT_EQ(pScript->GetRefCount(), 2u);
    // The Kernel's record is now the sole holder of the model, so pModel must not be used once
    // Shutdown has run. Only the static counter can tell what happened to it.
    pModel->Release();
    PendingResource::iDestroyed = 0;
    k.Shutdown();                                   // the record is cleared and its references released
    EXPECT_EQ(k.GetLastAIErrorScriptLine(), 0u);
    EXPECT_EQ(k.GetLastAIErrorScript(), nullptr);
    EXPECT_EQ(k.GetLastAIErrorModel(), nullptr);
    EXPECT_EQ(PendingResource::iDestroyed, 1);
    // Reading the script here is allowed because the test still holds its own reference: 2 before
    // Shutdown, 1 after. The Release below gives up that last one.
    EXPECT_EQ(pScript->GetRefCount(), 1u);
    pScript->Release();
}

TEST_F(KernelTest, ShutdownWaitForPendingLoadsIsBounded)
{
    PendingResource *p = Memory::New<PendingResource>();
    // The list takes a reference of its own, which is why the test can release its one on the next
    // line. bFinished is left false, so this load never completes and Shutdown has to run into its
    // limit.
    k.pResourceFactory->AddLoadPendingResource(p);
    p->Release();                                   // only the pending list holds it now
    PendingResource::iDestroyed = 0;
    const float fLimit = KernelAccess::WaitLimit();
    // A limit of 0.3 seconds is long enough to measure and short enough for a test.
    KernelAccess::WaitLimit() = 0.3f;
    LogCapture oLog;
    // A steady clock cannot jump when the system time is adjusted, so the measured span is
    // reliable.
    const auto t0 = std::chrono::steady_clock::now();
    k.Shutdown();
    const double fSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Put back before the checks, so the shortened limit cannot leak into other tests whatever
    // their outcome.
    KernelAccess::WaitLimit() = fLimit;
    // The lower bound proves that Shutdown really waited for the load, the upper one that it gave
    // up. The distance from 0.3 to 5 seconds leaves room for a slow machine.
    EXPECT_GE(fSeconds, 0.3);
    EXPECT_LT(fSeconds, 5.0);
    EXPECT_EQ(PendingResource::iDestroyed, 1);      // the pending reference was given back
    bool bWarned = false;
    // Looks through every warning for a fragment, so other warnings written during Shutdown do not
    // disturb the check.
    for (const std::string &s : aWarnings) bWarned |= s.find("still pending") != std::string::npos;
    EXPECT_TRUE(bWarned);
}

TEST_F(KernelTest, ClientOptionsNeedAGameAndKeepTheFirstValue)
{
    LogCapture oLog;
    k.SetClientOption(String("Key"), String("1"));
    EXPECT_EQ(k.GetClientOption(String("Key")), nullptr);
    ASSERT_EQ(aWarnings.size(), 1u);
    EXPECT_EQ(aWarnings[0], "Kernel::SetClientOption called while no game is loaded, ignored.");

    // With this game in existence the Kernel accepts options, although the same call was ignored a
    // few lines earlier.
    Game *pGame = k.pGameFactory->CreateEmptyGame();
    ASSERT_NE(pGame, nullptr);
    k.SetClientOption(String("Key"), String("1"));
    k.SetClientOption(String("Key"), String("2"));
    // A missing key is answered with a null pointer, so presence is asserted before the value is
    // read through it.
    ASSERT_NE(k.GetClientOption(String("Key")), nullptr);
    EXPECT_STREQ(k.GetClientOption(String("Key"))->GetSafeBuffer(), "1");
    EXPECT_EQ(k.GetClientOption(String("Other")), nullptr);
    // The second call is logged with the value it asked for, 2, although 1 stays in force. The log
    // line therefore shows the request and not the stored value.
    EXPECT_EQ(aMessages.back(), "Client option: Key = 2");
    // Gives back the reference received from CreateEmptyGame while the Kernel is still
    // initialised, ahead of TearDown.
    pGame->Release();
}

TEST_F(KernelTest, ClientFunctionsKeepTheFirstAndSurviveShutdown)
{
    // Invented addresses: the registry only has to store and compare them, so they need to differ
    // but must never be called or dereferenced.
    auto *pFirst = reinterpret_cast<VLMX::AIFunction *>(uintptr_t(0x1000));
    auto *pSecond = reinterpret_cast<VLMX::AIFunction *>(uintptr_t(0x2000));
    EXPECT_TRUE(k.RegisterClientFunction(String("f"), pFirst));
    EXPECT_FALSE(k.RegisterClientFunction(String("f"), pSecond));
    EXPECT_EQ(k.GetClientFunction(String("f")), pFirst);
    EXPECT_EQ(k.GetClientFunction(String("g")), nullptr);

    Game *pGame = k.pGameFactory->CreateEmptyGame();
    // The option is set while a game exists, since it would be ignored otherwise and its absence
    // after Shutdown would prove nothing.
    k.SetClientOption(String("Key"), String("1"));
    pGame->Release();
    k.SetCurrentDataProfileName(String("hd"));
    k.Shutdown();
    EXPECT_EQ(k.GetClientOption(String("Key")), nullptr);   // options go, functions and profiles stay
    EXPECT_EQ(k.GetClientFunction(String("f")), pFirst);
    EXPECT_STREQ(k.GetCurrentDataProfileName().GetSafeBuffer(), "hd");
    // Shutdown keeps registered functions, so the invented address must be taken out by hand
    // before another test can come across it.
    k.UnregisterClientFunction(String("f"));
    EXPECT_EQ(k.GetClientFunction(String("f")), nullptr);
    k.SetCurrentDataProfileName(String());
}

TEST_F(KernelTest, CacheNames)
{
    LogCapture oLog;
    const std::string sTextures = std::string("Resources/") + k.pResourceFactory->GetDirectory(Resource::kTypeTexture).GetSafeBuffer();
    const std::string sMovies = std::string("Resources/") + k.pResourceFactory->GetDirectory(Resource::kTypeMovie).GetSafeBuffer();
    // The extension picks the folder, in any letter case, while the name keeps its own spelling:
    // "Logo.TGA" goes to the texture folder as "Logo.TGA". Names ending in .zvk or in an unknown
    // extension stay bare. A valid name has something before the dot and three characters after
    // it, so "ab", "file.jpeg" and ".tga" give an empty result and a warning.
    // "Corvane@@Cache@@TempX" has no dot at all, yet passes unchanged because of its prefix.
    struct Case { const char *pName; std::string sExpected; bool bWarns; } aCases[] = {
        { "Logo.TGA",                       sTextures + "Logo.TGA",     false },
        { "a.tga",                          sTextures + "a.tga",        false },
        { "Intro.ogg",                      sMovies + "Intro.ogg",      false },
        { "Level1.scn",                     "Scenes/Level1.scn",        false },
        { "Hero.mdo",                       "Models/Hero.mdo",          false },
        { "Game.zvk",                       "Game.zvk",                 false },
        { "notes.abc",                      "notes.abc",                false },
        { "Corvane@@Cache@@TempX",          "Corvane@@Cache@@TempX",    false },
        { "ab",                             "",                         true },
        { "file.jpeg",                      "",                         true },
        { ".tga",                           "",                         true },
    };
    for (const Case &c : aCases)
    {
        // Emptied for each row, so that the first warning belongs to the row being checked.
        aWarnings.clear();
        EXPECT_EQ(std::string(Kernel::BuildCompleteFileNameForCaching(String(c.pName)).GetSafeBuffer()), c.sExpected) << c.pName;
        const bool bInvalid = !aWarnings.empty() && aWarnings[0].find("format must be 'filename.ext'") != std::string::npos;
        EXPECT_EQ(bInvalid, c.bWarns) << c.pName;
    }
    // Looks at what the last row left behind, so ".tga" has to remain the final entry of the
    // table.
    EXPECT_EQ(aWarnings.size(), 1u);
    EXPECT_EQ(aWarnings[0], "Cache : invalid file name ( '.tga' ) : format must be 'filename.ext'");
}

// Names from scripts and plug-ins that could leave the cache are refused before any other rule,
// the temporary folder's included
TEST_F(KernelTest, CacheNamesStayInsideTheCache)
{
    LogCapture oLog;
    // Covers parent steps at the front and in the middle, an absolute path, a backslash, a drive
    // prefix and a control character. "sub/../x.txt" would end up inside the cache again but is
    // refused as well, because a ".." component is enough. The temporary prefix, which excuses a
    // name from the format rule, gives no exemption here.
    const char *const aRefused[] = { "../x.txt", "/etc/passwd", "a/../../b.txt", "..\\x.txt", "C:x.txt", "Corvane@@Cache@@Temp/../../x.xml",
                                     "tab\tname.txt", "sub/../x.txt" };
    for (const char *p : aRefused)
    {
        aWarnings.clear();
        EXPECT_EQ(std::string(Kernel::BuildCompleteFileNameForCaching(String(p)).GetSafeBuffer()), "") << p;
        // Exactly one warning: a refused name is not reported a second time for its format.
        ASSERT_EQ(aWarnings.size(), 1u) << p;
        EXPECT_EQ(aWarnings[0], std::string("Cache : refused file name ( '") + p + "' ) : it must be a relative name inside the cache");
    }
    aWarnings.clear();
    // Subfolders are allowed. In the next check "..notes.abc" passes too, because two dots count
    // only as a whole path component and not as the start of a longer name.
    EXPECT_EQ(std::string(Kernel::BuildCompleteFileNameForCaching(String("sub/dir/notes.abc")).GetSafeBuffer()), "sub/dir/notes.abc");
    EXPECT_EQ(std::string(Kernel::BuildCompleteFileNameForCaching(String("..notes.abc")).GetSafeBuffer()), "..notes.abc");
    EXPECT_TRUE(aWarnings.empty());
    // The starting value of -1 shows that the output argument is left untouched when the name is
    // refused.
    float f = -1.0f;
    EXPECT_FALSE(k.GetCacheFileProperty(String("../x.txt"), Kernel::kPropertySize, f));
    EXPECT_EQ(f, -1.0f);
}

// ---------------------------------------------------------------------------------------------
// Host hooks: every call is recorded with its arguments; answers come from the globals.

namespace {

// Each hook call adds one line: its word, its arguments and, where the hook receives user data,
// the tag for it. Tests compare these lines whole or by their beginning, so a change of format
// means changing the expected strings.
std::vector<std::string> aCalls;
// What both status hooks answer. The tests use 1.0 for a complete file and 0.5 for one in
// progress.
float fStatusAnswer = 0.0f;
bool bBoolAnswer = true;
// Only the address matters: it lets a hook recognise that the pointer given at registration came
// back unchanged.
int iUserData = 0;

std::string S( const String &s ) { return s.GetSafeBuffer(); }
void *UD( ) { return &iUserData; }
std::string Tag( void *p ) { return p == UD() ? "ud" : (p ? "??" : "null"); }

void HookAdd( const String &n, const String &u, const String &h, bool b, void *p ) { aCalls.push_back("add " + S(n) + " " + S(u) + " " + S(h) + (b ? " stream " : " file ") + Tag(p)); }
float HookStatus( const String &n, void *p ) { aCalls.push_back("status " + S(n) + " " + Tag(p)); return fStatusAnswer; }
void HookPause( const String &n, void *p ) { aCalls.push_back("pause " + S(n) + " " + Tag(p)); }
void HookResume( const String &n, void *p ) { aCalls.push_back("resume " + S(n) + " " + Tag(p)); }
float HookSendStatus( const String &n, void *p ) { aCalls.push_back("sendstatus " + S(n) + " " + Tag(p)); return fStatusAnswer; }
// Records the size of the buffer in place of its content, so the three bytes "abc" show up as 3.
bool HookCreate( const String &n, const Buffer &b, void *p ) { aCalls.push_back("create " + S(n) + " " + std::to_string(b.GetDataSize()) + " " + Tag(p)); return bBoolAnswer; }
bool HookDelete( const String &n, void *p ) { aCalls.push_back("delete " + S(n) + " " + Tag(p)); return bBoolAnswer; }
bool HookSend( const String &n, const String &u, void *p ) { aCalls.push_back("send " + S(n) + " " + S(u) + " " + Tag(p)); return bBoolAnswer; }
void HookClear( void *p ) { aCalls.push_back("clear " + Tag(p)); }
bool HookLaunch( const String &u, const String &c, void *p ) { aCalls.push_back("launch " + S(u) + " " + S(c) + " " + Tag(p)); return bBoolAnswer; }
void HookOpenURL( const String &u, const String &t, void *p ) { aCalls.push_back("url " + S(u) + " " + S(t) + " " + Tag(p)); }
void HookHost( uint16_t i, void *p ) { aCalls.push_back("host " + std::to_string(i) + " " + Tag(p)); }
void HookSearch( uint16_t i, void *p ) { aCalls.push_back("search " + std::to_string(i) + " " + Tag(p)); }
void HookAuth( const String &u, const String &l, const String &w, void *p ) { aCalls.push_back("auth " + S(u) + " " + S(l) + " " + S(w) + " " + Tag(p)); }
void HookDisconnect( void *p ) { aCalls.push_back("disconnect " + Tag(p)); }
// Puts a prefix before the name it was given, so the result shows that the hook's answer was
// returned. An empty name gives just "UID-".
String HookUID( const String &n ) { aCalls.push_back("uid " + S(n)); return String("UID-") + n; }
void HookRefresh( ) { aCalls.push_back("refresh"); }
// Recorded as whole percent, which avoids comparing printed fractions: 0.25 becomes 25.
void HookProgress( float f ) { aCalls.push_back("progress " + std::to_string(int(f * 100))); }
void HookDebug( const char *t, AIInstance *, void *p ) { aCalls.push_back(std::string("debug ") + t + " " + Tag(p)); }
bool HookBreak( const char *t, AIInstance *, void *p ) { aCalls.push_back(std::string("break ") + t + " " + Tag(p)); return bBoolAnswer; }
bool HookHUD( const char *t, HUDAction *, void *p ) { aCalls.push_back(std::string("hud ") + t + " " + Tag(p)); return bBoolAnswer; }

// Sets or clears every hook in one go. The user data is passed even with bOn false, so in the
// "unset" case it is the null function alone that makes a hook absent.
void SetAllHooks( Kernel &k, bool bOn )
{
    void *p = UD();
    k.SetCacheAddFileCallback(bOn ? HookAdd : nullptr, p);
    k.SetCacheGetFileStatusCallback(bOn ? HookStatus : nullptr, p);
    k.SetCachePauseFileReceiveCallback(bOn ? HookPause : nullptr, p);
    k.SetCacheResumeFileReceiveCallback(bOn ? HookResume : nullptr, p);
    k.SetCacheGetFileSendStatusCallback(bOn ? HookSendStatus : nullptr, p);
    k.SetCacheCreateFileCallback(bOn ? HookCreate : nullptr, p);
    k.SetCacheDeleteFileCallback(bOn ? HookDelete : nullptr, p);
    k.SetCacheSendFileCallback(bOn ? HookSend : nullptr, p);
    k.SetCacheClearCallback(bOn ? HookClear : nullptr, p);
    k.SetPackLaunchCallback(bOn ? HookLaunch : nullptr, p);
    k.SetOpenURLCallback(bOn ? HookOpenURL : nullptr, p);
    k.SetNetworkCreateHostCallback(bOn ? HookHost : nullptr, p);
    k.SetNetworkSearchLANServerCallback(bOn ? HookSearch : nullptr, p);
    k.SetNetworkAuthenticateCallback(bOn ? HookAuth : nullptr, p);
    k.SetNetworkDisconnectCallback(bOn ? HookDisconnect : nullptr, p);
    k.SetDataProfileGetUIDCallback(bOn ? HookUID : nullptr);
    k.SetRefreshEditorUICallback(bOn ? HookRefresh : nullptr);
    k.SetSetEditorProgressCallback(bOn ? HookProgress : nullptr);
    // The debug and break hooks are registered by one call and share one user data pointer.
    k.SetDebugAIScriptCallback(bOn ? HookDebug : nullptr, bOn ? HookBreak : nullptr, p);
    k.SetHUDActionSendMessageCallback(bOn ? HookHUD : nullptr, p);
}

} // namespace

TEST_F(KernelTest, HostHooksForwardOrAnswerNeutrally)
{
    const std::string sTex = std::string("Resources/") + k.pResourceFactory->GetDirectory(Resource::kTypeTexture).GetSafeBuffer();
    Buffer oThree;
    oThree.AddData(3, "abc");
    // One row per Kernel call, used twice: with the hooks set and without them. Results are turned
    // into text so that one comparison serves calls returning bool, float, String or nothing; true
    // becomes "1" and a call without a result gives an empty string.
    struct Case
    {
        const char *pLabel;
        std::function<std::string ( )> fCall;       // the result, as text
        std::string sSetCall, sSetResult;           // with the hooks set
        // An empty sUnsetWarning demands silence, since some calls do nothing without their hook
        // and log no warning. The neutral answers differ as well: a cache status is -1, an
        // installation status 0.
        std::string sUnsetWarning, sUnsetResult;    // without them
    };
    // Half done on purpose: the status rows must return 0.5 itself, while IsInstalled must turn
    // the same answer into false.
    fStatusAnswer = 0.5f;
    bBoolAnswer = true;
    // The rows depend on their order. CreateHost leaves iStatus at 1, so SearchLAN sets it to 0
    // first and then shows that searching does not raise it. This also lets the second pass begin
    // at 0, which the unset Authenticate row needs. ProfileUID leaves "hd" as the current profile,
    // yet StartupProfileUID still asks for the empty name, so the two are kept apart.
    const Case aCases[] = {
        { "AddCacheFile", [&] { k.AddCacheFile(String("a.tga"), String("http://x"), String("H"), true); return std::string(); },
          "add " + sTex + "a.tga http://x H file ud", "", "", "" },
        { "Pause", [&] { k.PauseCacheFileReceive(String("a.tga")); return std::string(); },
          "pause " + sTex + "a.tga ud", "", "Cache system not available...", "" },
        { "Resume", [&] { k.ResumeCacheFileReceive(String("a.tga")); return std::string(); },
          "resume " + sTex + "a.tga ud", "", "Cache system not available...", "" },
        { "Status", [&] { return std::to_string(k.GetCacheFileStatus(String("a.tga"))); },
          "status " + sTex + "a.tga ud", std::to_string(0.5f), "Cache system not available...", std::to_string(-1.0f) },
        { "SendStatus", [&] { return std::to_string(k.GetCacheFileSendStatus(String("a.tga"))); },
          "sendstatus " + sTex + "a.tga ud", std::to_string(0.5f), "Cache system not available...", std::to_string(-1.0f) },
        { "Create", [&] { return std::to_string(k.CreateCacheFile(String("a.tga"), oThree)); },
          "create " + sTex + "a.tga 3 ud", "1", "", "0" },
        { "Delete", [&] { return std::to_string(k.DeleteCacheFile(String("a.tga"))); },
          "delete " + sTex + "a.tga ud", "1", "", "0" },
        { "Send", [&] { return std::to_string(k.SendCacheFile(String("a.tga"), String("http://y"))); },
          "send " + sTex + "a.tga http://y ud", "1", "", "0" },
        { "Clear", [&] { k.ClearCache(); return std::string(); }, "clear ud", "", "", "" },
        { "Install", [&] { k.Install(String("http://p.zvk")); return std::string(); },
          "add  http://p.zvk  file ud", "", "Pack install system not available...", "" },
        { "IsInstalled", [&] { return std::to_string(k.IsInstalled(String("http://p.zvk"))); },
          "status http://p.zvk ud", "0", "Pack install system not available...", "0" },
        { "InstallationStatus", [&] { return std::to_string(k.GetInstallationStatus(String("http://p.zvk"))); },
          "status http://p.zvk ud", std::to_string(0.5f), "Pack install system not available...", std::to_string(0.0f) },
        { "Launch", [&] { return std::to_string(k.Launch(String("p.zvk"), String("c.xml"))); },
          "launch p.zvk c.xml ud", "1", "Pack install system not available...", "0" },
        { "OpenURL", [&] { k.OpenURL(String("http://u"), String("_blank")); return std::string(); },
          "url http://u _blank ud", "", "OpenURL system not available or did fail...", "" },
        { "Authenticate", [&] { k.NetworkAuthenticate(String("u"), String("l"), String("w")); return std::to_string(k.GetNetworkInfos()->iStatus); },
          "auth u l w ud", "1", "Networking system not available...", "0" },
        { "Disconnect", [&] { k.NetworkDisconnect(); return std::to_string(k.GetNetworkInfos()->iStatus); },
          "disconnect ud", "0", "Networking system not available...", "0" },
        { "CreateHost", [&] { k.NetworkCreateHost(4000); return std::to_string(k.GetNetworkInfos()->iStatus); },
          "host 4000 ud", "1", "Networking system not available...", "0" },
        { "SearchLAN", [&] { k.GetNetworkInfos()->iStatus = 0; k.NetworkSearchLANServer(4001); return std::to_string(k.GetNetworkInfos()->iStatus); },
          "search 4001 ud", "0", "Networking system not available...", "0" },
        { "ProfileUID", [&] { k.SetCurrentDataProfileName(String("hd")); return S(k.GetCurrentDataProfileUID()); },
          "uid hd", "UID-hd", "", "hd" },
        { "StartupProfileUID", [&] { return S(k.GetStartupDataProfileUID()); }, "uid ", "UID-", "", "" },
        { "Refresh", [&] { k.RefreshEditorUI(); return std::string(); }, "refresh", "", "", "" },
        { "Progress", [&] { k.SetEditorProgress(0.25f); return std::string(); }, "progress 25", "", "", "" },
        { "DebugActive", [&] { return std::to_string(k.IsDebugAIScriptActive()); }, "", "1", "", "0" },
        { "Debug", [&] { k.DebugAIScript("line", nullptr); return std::string(); }, "debug line ud", "", "", "" },
        { "Break", [&] { return std::to_string(k.BreakAIScript("stop", nullptr)); }, "break stop ud", "1", "", "0" },
        { "HUDMessage", [&] { return std::to_string(k.HUDActionSendMessage("msg", nullptr)); }, "hud msg ud", "1", "", "0" },
    };
    for (bool bSet : { true, false })
    {
        SetAllHooks(k, bSet);
        for (const Case &c : aCases)
        {
            // A new capture for each row empties the warnings of the row before.
            LogCapture oLog;
            aCalls.clear();
            const std::string sResult = c.fCall();
            // Without hooks nothing may be recorded, so the expected call is empty. The
            // conditional yields a temporary string, which the const reference keeps alive to the
            // end of the block.
            const std::string &sExpectedCall = bSet ? c.sSetCall : std::string();
            EXPECT_EQ(aCalls.empty() ? std::string() : aCalls[0], sExpectedCall) << c.pLabel << (bSet ? " set" : " unset");
            // Calls one hook at most. The DebugActive row expects none even with the hooks set,
            // because it only asks whether debugging is available.
            EXPECT_LE(aCalls.size(), 1u) << c.pLabel;
            EXPECT_EQ(sResult, bSet ? c.sSetResult : c.sUnsetResult) << c.pLabel << (bSet ? " set" : " unset");
            const std::string sWarning = aWarnings.empty() ? std::string() : aWarnings[0];
            EXPECT_EQ(sWarning, bSet ? std::string() : c.sUnsetWarning) << c.pLabel << (bSet ? " set" : " unset");
        }
    }
    // The ProfileUID row set this name, and it would survive Shutdown.
    k.SetCurrentDataProfileName(String());
}

TEST_F(KernelTest, HostHookRules)
{
    LogCapture oLog;
    SetAllHooks(k, true);
    // Only movies are fetched as streams.
    aCalls.clear();
    // Streaming is requested here just as in the AddCacheFile row above, where "a.tga" was passed
    // on as "file". Only the extension differs, so it decides.
    k.AddCacheFile(String("Intro.ogg"), String("u"), String(), true);
    ASSERT_EQ(aCalls.size(), 1u);
    EXPECT_NE(aCalls[0].find(" stream ud"), std::string::npos) << aCalls[0];

    // A refused name reaches no hook.
    aCalls.clear();
    // "ab" has no extension, so no complete name can be built and each of the three calls ends
    // before its hook, with its neutral answer.
    k.AddCacheFile(String("ab"), String("u"), String(), false);
    EXPECT_EQ(k.GetCacheFileStatus(String("ab")), -1.0f);
    EXPECT_FALSE(k.DeleteCacheFile(String("ab")));
    EXPECT_TRUE(aCalls.empty());

    // Cancelling: a complete file stays, a file in progress is deleted.
    fStatusAnswer = 1.0f;
    aCalls.clear();
    k.CancelCacheFileReceive(String("a.tga"));
    // The single call is the status query, which answered 1.0, so no delete follows.
    EXPECT_EQ(aCalls.size(), 1u);
    fStatusAnswer = 0.5f;
    aCalls.clear();
    k.CancelCacheFileReceive(String("a.tga"));
    // With 0.5 the status query comes first and the delete second, hence the look at index 1.
    ASSERT_EQ(aCalls.size(), 2u);
    EXPECT_EQ(aCalls[1].rfind("delete ", 0), 0u);

    // IsInstalled needs a complete status.
    fStatusAnswer = 1.0f;
    // Counterpart to the IsInstalled row of the table above, where a status of 0.5 gave false.
    EXPECT_TRUE(k.IsInstalled(String("p")));

    // Searching the LAN needs the user data too, and leaves the status alone.
    k.SetNetworkSearchLANServerCallback(HookSearch, nullptr);
    // The hook itself is set here and only the user data is null, yet the call is treated as if
    // there were no hook.
    aCalls.clear();
    aWarnings.clear();
    k.NetworkSearchLANServer(1);
    EXPECT_TRUE(aCalls.empty());
    ASSERT_EQ(aWarnings.size(), 1u);
    EXPECT_EQ(aWarnings[0], "Networking system not available...");

    // Without the status hook, cancelling asks to delete (which does nothing without its hook).
    SetAllHooks(k, false);
    k.SetCacheDeleteFileCallback(HookDelete, UD());
    aCalls.clear();
    k.CancelCacheFileReceive(String("a.tga"));
    // The unset status hook yields -1, which does not count as complete, so the delete is the
    // first and only call.
    ASSERT_EQ(aCalls.size(), 1u);
    EXPECT_EQ(aCalls[0].rfind("delete ", 0), 0u);
    // Leaves no recording hook behind on the shared Kernel.
    SetAllHooks(k, false);
}

TEST_F(KernelTest, CacheFileSizeProperty)
{
    VelmoTest::TempTree t;
    t.AddFile("w/notes.abc", std::string(1234, 'x'));
    // Cache names are resolved below the work path. The extension .abc belongs to no folder, so
    // "notes.abc" is looked up directly in "w", where the file was put.
    k.SetWorkPath(String((t.Root() + "/w").c_str()));
    float f = 0.0f;
    EXPECT_TRUE(k.GetCacheFileProperty(String("notes.abc"), Kernel::kPropertySize, f));
    // Sizes are returned as float, which holds whole numbers exactly up to 2^24, so 1234 can be
    // compared for equality.
    EXPECT_EQ(f, 1234.0f);
    EXPECT_FALSE(k.GetCacheFileProperty(String("absent.abc"), Kernel::kPropertySize, f));
    EXPECT_FALSE(k.GetCacheFileProperty(String("notes.abc"), Kernel::FileProperty(3), f));
    // Started only now, so the count of one covers the malformed name alone and not the calls
    // before it.
    LogCapture oLog;
    EXPECT_FALSE(k.GetCacheFileProperty(String("ab"), Kernel::kPropertySize, f));
    EXPECT_EQ(aWarnings.size(), 1u);
    k.SetWorkPath(String());
}

// Width and height come from the header of the file of that name in the texture folder; a damaged
// header, an extension other than the four image ones, or a name leaving the folder give none
TEST_F(KernelTest, CacheFileImageSizeProperties)
{
    using namespace VelmoTest;
    TempTree t;
    // Files must be placed where the Kernel will look, so the folder name is taken from the
    // resource factory.
    const std::string sTextures = std::string("w/Resources/") + k.pResourceFactory->GetDirectory(Resource::kTypeTexture).GetSafeBuffer();
    const ImageBytes aTGA = MakeTGA(5, 3, 24, MakePattern(5, 3, 3), false, false);
    const ImageBytes aJPG = MakeJPEG(7, 9, MakePattern(7, 9, 3));
    // DXT1 stores each block of 4 by 4 pixels in 8 bytes: 8 by 4 is 2 blocks or 16 bytes, and 4 by
    // 12 below is 3 blocks or 24 bytes. Width and height differ in all the readable images, so
    // swapped values would be noticed.
    const ImageBytes aDDS = MakeDDS(DDSOfDXT(8, 4, "DXT1"), ImageBytes(16, 0));
    const ImageBytes aDDZ = MakeDDS(DDSOfDXT(4, 12, "DXT1"), ImageBytes(24, 0), true);
    // Keeps the first n bytes; n must not exceed the size of the array, as the iterator would run
    // past the end.
    const auto Cut = []( const ImageBytes &a, size_t n ) { return ImageBytes(a.begin(), a.begin() + long(n)); };
    struct Case { const char *pName; ImageBytes aBytes; bool bRead; float fWidth, fHeight; };
    // "f.tga" keeps 12 of the 18 header bytes of a TGA, and "h.dds" 60 of the 128 bytes of DDS
    // magic and header. "j.dds" has the full 128 bytes, so there the content and not the length
    // leads to refusal. "l.png" holds a sound TGA image, which shows that the extension chooses
    // the reader.
    const Case kCases[] =
    {
        { "a.tga", aTGA, true, 5, 3 },
        { "B.TGA", aTGA, true, 5, 3 },                  // the extension in any case
        { "c.jpg", aJPG, true, 7, 9 },
        { "d.dds", aDDS, true, 8, 4 },
        { "e.ddz", aDDZ, true, 4, 12 },
        { "f.tga", Cut(aTGA, 12), false, 0, 0 },        // headers cut short
        { "g.jpg", Cut(aJPG, 20), false, 0, 0 },
        { "h.dds", Cut(aDDS, 60), false, 0, 0 },
        { "i.ddz", Cut(aDDZ, 14), false, 0, 0 },
        { "j.dds", ImageBytes(128, 0x41), false, 0, 0 }, // no DDS magic
        { "k.pvr", MakePVR3(4, 4, 0, 1, 0, ImageBytes(8, 0)), false, 0, 0 },   // a texture, not one of the four
        { "l.png", aTGA, false, 0, 0 },
    };
    for (const Case &c : kCases) ASSERT_TRUE(WriteBytes(t.AddFile(sTextures + c.pName, ""), c.aBytes)) << c.pName;
    // A readable image outside the texture folder, so that the refusal of "../outside.tga" below
    // is due to its name and not to a missing or damaged file.
    t.AddFile("w/Resources/outside.tga", std::string(aTGA.begin(), aTGA.end()));
    k.SetWorkPath(String((t.Root() + "/w").c_str()));
    LogCapture oLog;
    for (const Case &c : kCases)
    {
        // Values no image can have, so the failing rows can show that the output was not written.
        float w = -1.0f, h = -1.0f;
        EXPECT_EQ(k.GetCacheFileProperty(String(c.pName), Kernel::kPropertyWidth, w), c.bRead) << c.pName;
        EXPECT_EQ(k.GetCacheFileProperty(String(c.pName), Kernel::kPropertyHeight, h), c.bRead) << c.pName;
        if (c.bRead) { EXPECT_EQ(w, c.fWidth) << c.pName; EXPECT_EQ(h, c.fHeight) << c.pName; }
        else         { EXPECT_EQ(w, -1.0f) << c.pName; EXPECT_EQ(h, -1.0f) << c.pName; }
    }
    float f = 0.0f;
    EXPECT_FALSE(k.GetCacheFileProperty(String("absent.tga"), Kernel::kPropertyWidth, f));
    aWarnings.clear();
    EXPECT_FALSE(k.GetCacheFileProperty(String("../outside.tga"), Kernel::kPropertyWidth, f));
    EXPECT_EQ(aWarnings.size(), 1u);
    k.SetWorkPath(String());
}

TEST_F(KernelTest, SceneToRenderIsStoredOnlyWhileInitialised)
{
    Scene *pScene = k.GetSceneFactory()->GetScene(String("S"));
    k.SetSceneToRenderOnMainRenderTarget(pScene);
    EXPECT_EQ(k.GetSceneToRenderOnMainRenderTarget(), pScene);
    pScene->Release();                              // its Clear resets the field
    EXPECT_EQ(k.GetSceneToRenderOnMainRenderTarget(), nullptr);
    k.Shutdown();
    // An invented address that must never be dereferenced. The Kernel is down by now and has to
    // drop it, so the getter still answers null.
    k.SetSceneToRenderOnMainRenderTarget(reinterpret_cast<Scene *>(uintptr_t(8)));
    EXPECT_EQ(k.GetSceneToRenderOnMainRenderTarget(), nullptr);
}

TEST_F(KernelTest, MainRendererComesWithTheInitialisedDevice)
{
    ASSERT_NE(k.pGFXDevice, nullptr);
    EXPECT_FALSE(k.pGFXDevice->IsInitialized());   // created, not initialised
    EXPECT_EQ(k.GetMainRenderer(), nullptr);
    // Asked a second time to show that an early request without a usable device is repeatable. It
    // must not block the renderer either, which is expected once the device is initialised.
    EXPECT_EQ(k.GetMainRenderer(), nullptr);
    ASSERT_TRUE(k.pGFXDevice->Init(0, 0, 320, 240, false, true, 0, false, nullptr, false, false, true));
    Renderer *pRenderer = k.GetMainRenderer();
    ASSERT_NE(pRenderer, nullptr);
    // The renderer is made once and then kept: a further request returns the same object.
    EXPECT_EQ(k.GetMainRenderer(), pRenderer);
    EXPECT_EQ(pRenderer->GetDevice(), k.pGFXDevice);

    // The client hands the window render target over with a reference; Shutdown gives it back.
    GFXRenderTarget *pTarget = k.pGFXDevice->GetDefaultRenderTarget();
    ASSERT_NE(pTarget, nullptr);
    const uint32_t iCount = pTarget->GetRefCount();
    // Shutdown releases the reference that goes with pMainRenderTarget. The extra one is taken for
    // that field, so the release does not use up a reference held by the device.
    pTarget->AddRef();
    k.pMainRenderTarget = pTarget;
    k.Shutdown();
    // Only the Kernel's own fields are looked at from here on, since pRenderer and pTarget may
    // point to destroyed objects after Shutdown.
    EXPECT_EQ(k.pMainRenderTarget, nullptr);
    EXPECT_EQ(k.pMainRenderer, nullptr);
    EXPECT_EQ(k.pGFXDevice, nullptr);
    (void)iCount;
}

TEST_F(KernelTest, DynamicsLibraryIsReadyWhileInitialised)
{
    // The library's per-thread data can be had only between its global initialisation and close.
    EXPECT_NE(dAllocateODEDataForThread(dAllocateMaskAll), 0);
    // Frees this thread's data while the library is still open, because TearDown closes it right
    // after the test.
    dCleanupODEAllDataForThread();
}
