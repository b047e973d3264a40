// Package "application" through the Lua harness: users, AI variables, cameras and viewport, frame
// time, environment, options, overlay movies, listener, plug-ins, restart and quit. __userid(h)
// gives a user handle's identifier, __camera() a handle on a camera object of the game.
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Application.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystemInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "support/ScriptHarness.h"

#include <lua.hpp>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>

using namespace Corvane::EngineCore;
using VelmoTest::ScriptCase;
using VelmoTest::ScriptCaseTest;
using VelmoTest::ScriptWorld;

namespace {

// Prepare sets this pointer for the world of a case and Finish puts it back to null, so __camera
// cannot hand a later world a camera that belonged to an earlier one.
Object *pCamera = nullptr;
// The option calls seen by OnOption, as "option=value" entries with one space between them. It
// lives at file level and outlasts a world, so a test has to clear it before it starts to record.
std::string sOptionCalls;

// Leaves one value on the Lua stack: the identifier, or nil when ReadHandle finds no user for
// argument 1. The cases can therefore print a user as a plain number instead of comparing handles.
int UserID( lua_State *L )
{
    const GamePlayer *p = static_cast<const GamePlayer *>(ScriptAPICall::ReadHandle(L, 1, AIStack::kHandleUser));
    if (p) lua_pushnumber(L, p->GetID()); else lua_pushnil(L);
    return 1;
}

// The handle has the general object kind. A camera here is an object with camera attributes, so
// the same kind serves for cameras and for objects that must be refused as cameras.
int Camera( lua_State *L ) { ScriptAPICall::PushHandle(L, AIStack::kHandleObject, pCamera); return 1; }

// Reading also empties the record, so a second call reports just what came after the first.
// lua_pushstring makes its own copy of the text, which is why the buffer can be cleared straight
// after the push.
int OptionCalls( lua_State *L ) { lua_pushstring(L, sOptionCalls.c_str()); sOptionCalls.clear(); return 1; }

// Host callback in the form SetOptionCallback takes. The value arrives as the raw unsigned entry,
// so setting option 4 to -1 is recorded as "4=4294967295".
void OnOption( Game *, uint32_t iOption, uint32_t iValue, void * )
{
    sOptionCalls += (sOptionCalls.empty() ? "" : " ") + std::to_string(iOption) + "=" + std::to_string(iValue);
}

// Reaches two protected members of Game without changing that class. Naming a member through a
// derived struct satisfies the access rule, while the resulting pointer still has the type of a
// member of Game, so it applies to a plain Game pointer. The struct itself is never instantiated.
struct GameAccess : Game
{
    static constexpr auto pDefaultPlayerID = &GameAccess::iDefaultPlayerID;
    static constexpr auto pPackDirectory = &GameAccess::sPackDirectory;
};

// Fixture for the rows of aCases. Prepare gives the world the name, pack directory, camera and Lua
// helpers that the rows rely on, and Finish takes back the option callback and the camera pointer.
// A helper added for a new row has to be registered in Prepare, because a Lua global exists only
// in the state it was registered in.
class ApplicationCases : public ScriptCaseTest
{
protected:
    void Prepare( ScriptWorld &w ) override
    {
        // The object is created without a model. It is the camera attributes that let it pass as
        // an active camera; OnlyCamerasBecomeActive sets it beside handle 2, which is refused.
        pCamera = w.pGame->CreateRuntimeObject(nullptr, Object::kRuntimeIDFlag);
        if (pCamera) pCamera->CreateCameraAttributes();
        sOptionCalls.clear();
        w.pGame->SetName(String("Demo"));
        // Backslashes and a closing separator are used on purpose: GameIdentity expects
        // "C:/games/demo", so getPackDirectory must turn the separators round and drop the last
        // one.
        w.pGame->*GameAccess::pPackDirectory = String("C:\\games\\demo\\");
        lua_register(w.L(), "__userid", UserID);
        lua_register(w.L(), "__camera", Camera);
        lua_register(w.L(), "__optioncalls", OptionCalls);
    }
    // Removes the host callback and forgets the camera, so neither carries over from one row to
    // the next.
    void Finish( ScriptWorld &w ) override
    {
        w.pGame->SetOptionCallback(nullptr, nullptr);
        pCamera = nullptr;
    }
};

// Opens a chunk with a short local name for the package. Adjacent string literals are joined by
// the compiler, so the closing space is needed to keep "application" apart from the next word. A
// Lua local ends with its chunk, so a setup script and the main script each need the prefix.
#define A "local A = application "
// The log line of a refused value. EnvironmentRefusesOtherTypes expects it three times: for nil on
// 'new', for a handle on 'old' and for the missing value on 'x'. The variable is created before
// its value is refused, so the count there is 3, while 'old' keeps its 4.
#define WARN_TYPE "warning 5 application.setCurrentUserEnvironmentVariable : invalid variable type."

// The second column prepares the state that the fourth works on; the fifth is the printed result
// and the sixth the expected log. In EnvironmentUnsetPatterns the setup creates five variables;
// 'score*' removes score1 and score2 and leaves 3, 'level' leaves 2, 'nothing' changes nothing,
// and '*' leaves 0. In UsersInIdentifierOrder index 0.9 is cut to 0. In OptionsRawEntries -1 is
// stored with all bits set: the swap interval reads it back unsigned as 4.2949673e+09, the network
// streams signed as -1.
const ScriptCase aCases[] = {
    // Game and users
    { "GameIdentity", "", 0,
      A "return A.getName(), A.getPackDirectory(), string.len(A.getUniqueIdentifier())",
      "\"Demo\", \"C:/games/demo\", 32", "" },
    { "UsersInIdentifierOrder", "", 0,
      A "return A.getUserCount(), __userid(A.getUserAt(0)), __userid(A.getUserAt(2)), A.getUserAt(3), A.getUserAt(-1), "
        "__userid(A.getUser(1)), A.getUser(7), __userid(A.getCurrentUser()), __userid(A.getUserAt(0.9))",
      "3, 0, 2, nil, nil, 1, nil, 0, 0", "" },
    { "CreateAndDestroyALocalUser", "", 0,
      A "local u = A.createUser() local id = __userid(u) local n = A.getUserCount() A.destroyUser(u) "
        "return id, n, A.getUserCount(), A.getUser(id)",
      "3, 4, 3, nil", "message 6 Created player 3\nmessage 6 Destroyed player 3" },
    { "DestroyRefusesCurrentDistantAndOtherKinds", "", 0,
      A "A.destroyUser(A.getCurrentUser()) A.destroyUser(A.getUser(2)) A.destroyUser(__handle(4)) A.destroyUser(nil) "
        "A.destroyUser('x') return A.getUserCount(), __userid(A.getCurrentUser())",
      "3, 0", "" },
    { "SecondLocalUserCanBeDestroyed", "", 0,
      A "A.destroyUser(A.getUser(1)) return A.getUserCount(), A.getUser(1)",
      "2, nil", "message 6 Destroyed player 1" },
    { "AIVariablesByModelAndName", "Harness.b = false", 0,
      A "local ok = A.setCurrentUserAIVariable('Harness', 'n', 5) local bad = A.setCurrentUserAIVariable('Harness', 'b', 1) "
        "return ok, A.getCurrentUserAIVariable('Harness', 'n'), bad, A.getCurrentUserAIVariable('Harness', 'b'), "
        "A.setCurrentUserAIVariable('Nope', 'n', 1), A.getCurrentUserAIVariable('Harness', 'nope'), A.getCurrentUserAIVariable(), "
        "A.getCurrentUserAIState('Nope'), A.getCurrentUserAIState()",
      "true, 5, false, false, false, nil, nil, \"\", \"\"", "" },
    { "SceneQueriesWithoutAScene", "", 0,
      A "return A.getCurrentUserScene(), A.getCurrentUserSceneName(), A.getCurrentUserSceneTaggedObject('x'), "
        "A.getCurrentUserMainObject(), A.getCurrentUserMainCamera()",
      "nil, \"\", nil, nil, nil", "" },

    // Models and resources
    { "UnknownModelsAndResources", "", 0,
      A "return A.isModelLoaded('Nope'), A.isResourceLoaded('Nope', A.kResourceTypeTexture), A.isModelReferenced('Nope'), "
        "A.isResourceReferenced('Nope', 1), A.isResourceReferenced('Nope', 0), A.isResourceReferenced('Nope', 25), "
        "A.getLoadedResourceCount(0), A.getLoadedResourceCount(25), A.getLoadedResourceCount(-1), "
        "A.getResourceProperty('Nope', 1, A.kPropertyWidth), A.getCurrentUserScenePreloadingStatus(), "
        "A.startCurrentUserScenePreloading('Nowhere')",
      "false, false, false, false, false, false, 0, 0, 0, nil, -1, false", "" },
    { "ForcedModelReferenceAnswersReferenced", "", 0,
      A "A.forceModelToStayLoaded('Nope', true) A.forceResourceToStayLoaded('Nope', 1, true) A.forceResourceToStayLoaded('Nope', 300, true) "
        "return A.isModelLoaded('Nope'), A.getLoadedModelCount() >= 0",
      "false, true", nullptr },

    // Camera, viewport and frame time
    { "OnlyCamerasBecomeActive", "", 0,
      A "A.setCurrentUserActiveCamera(__handle(2)) local a = A.getCurrentUserActiveCamera() "
        "A.setCurrentUserActiveCamera(__camera()) local b = A.getCurrentUserActiveCamera() ~= nil "
        "A.resetCurrentUserActiveCamera() return a, b, A.getCurrentUserActiveCamera()",
      "nil, true, nil", "" },
    { "ViewportOfTheWholeWindow", "", 0,
      A "return A.getCurrentUserViewportWidth(), A.getCurrentUserViewportHeight(), A.getCurrentUserViewportAspectRatio()",
      "800, 600, 1.33333337", "" },
    { "FrameTimeClamps", "", 0,
      A "A.setMinFrameTime(0) A.setMaxFrameTime(5) A.setFrameTimeFactor(-2) A.resetTotalFrameTime(-1) "
        "local f, t = A.getFrameTimeFactor(), A.getTotalFrameTime() A.setFrameTimeFactor(0.5) A.resetTotalFrameTime(3) "
        "A.setUseAverageFrameTime(true) local u = A.getUseAverageFrameTime() A.setUseAverageFrameTime(false) "
        "return f, t, A.getFrameTimeFactor(), A.getTotalFrameTime(), u, A.getUseAverageFrameTime(), A.getLastFrameTime(), A.getAverageFrameTime()",
      "0, 0, 0.5, 3, true, false, 0.03125, 0.03125", "" },
    { "HostileCaptureNames", "", 0,
      A "A.saveCurrentUserScreen('../x', 16, 16) return A.saveCurrentUserViewportToTexture('../x', 16, 16), "
        "A.saveCurrentUserViewportToTexture('/tmp/x', 16, 16)",
      "false, false", nullptr },

    // Environment
    { "EnvironmentVariablesKeepTheirTypes", "", 0,
      A "A.setCurrentUserEnvironmentVariable('zero', 0) A.setCurrentUserEnvironmentVariable('s', 'text') "
        "A.setCurrentUserEnvironmentVariable('flag', false) "
        "return A.getCurrentUserEnvironmentVariable('zero'), A.getCurrentUserEnvironmentVariable('s'), "
        "A.getCurrentUserEnvironmentVariable('flag'), A.getCurrentUserEnvironmentVariable('never'), "
        "A.getCurrentUserEnvironmentVariableCount(), A.getCurrentUserEnvironmentVariableNameAt(0), "
        "A.getCurrentUserEnvironmentVariableNameAt(2), A.getCurrentUserEnvironmentVariableNameAt(3), "
        "A.getCurrentUserEnvironmentVariableNameAt(-1), A.getCurrentUserEnvironmentVariableStatus('s'), "
        "A.getCurrentUserEnvironmentVariableStatus('never')",
      "0, \"text\", false, nil, 3, \"s\", \"zero\", \"\", \"\", 0, 1", "" },
    { "EnvironmentRefusesOtherTypes", "", 0,
      A "A.setCurrentUserEnvironmentVariable('new', nil) A.setCurrentUserEnvironmentVariable('old', 4) "
        "A.setCurrentUserEnvironmentVariable('old', __handle(8)) A.setCurrentUserEnvironmentVariable('x') "
        "return A.getCurrentUserEnvironmentVariableCount(), A.getCurrentUserEnvironmentVariable('new'), "
        "A.getCurrentUserEnvironmentVariable('old')",
      "3, nil, 4", WARN_TYPE "\n" WARN_TYPE "\n" WARN_TYPE },
    { "EnvironmentUnsetPatterns",
      A "for _, n in ipairs({ 'score1', 'score2', 'Score3', 'level', 'xscore' }) do A.setCurrentUserEnvironmentVariable(n, 1) end", 0,
      A "A.unsetCurrentUserEnvironmentVariable('score*') local a = A.getCurrentUserEnvironmentVariableCount() "
        "A.removeCurrentUserEnvironmentVariable('level') local b = A.getCurrentUserEnvironmentVariableCount() "
        "A.unsetCurrentUserEnvironmentVariable('nothing') local c = A.getCurrentUserEnvironmentVariable('Score3') "
        "A.unsetCurrentUserEnvironmentVariable('*') return a, b, c, A.getCurrentUserEnvironmentVariableCount()",
      "3, 2, 1, 0", "" },
    { "EnvironmentClearNamesAndStorage",
      A "A.setCurrentUserEnvironmentVariable('a', 1)", 0,
      A "A.clearCurrentUserEnvironment() A.setCurrentUserEnvironmentName('save1') A.setCurrentUserEnvironmentTitle('T') "
        "A.setCurrentUserEnvironmentDescription('D') A.setCurrentUserEnvironmentURL('http://127.0.0.1/env') "
        "A.closeCurrentUserEnvironmentLocalStorageDevice() "
        "return A.getCurrentUserEnvironmentVariableCount(), A.getCurrentUserEnvironmentName(), A.getCurrentUserEnvironmentURL(), "
        "A.checkCurrentUserEnvironmentLocalStorageDevice(), A.checkCurrentUserEnvironmentLocalStorageSpace(), "
        "A.checkCurrentUserEnvironmentLocalStorageWriteAccess(), A.checkCurrentUserEnvironmentLocalStorageExistence(), "
        "A.checkCurrentUserEnvironmentLocalStorageValidity()",
      "0, \"save1\", \"http://127.0.0.1/env\", true, true, true, true, true", "" },
    { "EnvironmentNamesLeavingTheStorageFail", "", 0,
      A "return A.loadCurrentUserEnvironment('../../x')", "false", nullptr },

    // Options
    { "OptionsRawEntries", "", 0,
      A "A.setOption(A.kOptionTexturesMipmapBias, -0.5) A.setOption(A.kOptionSwapInterval, -1) A.setOption(A.kOptionNetworkStreams, -1) "
        "A.setOption(A.kOptionTerrainsQuality, 2.9) A.setOption(64, 1) A.setOption(-1, 1) A.setOption(A.kOptionMaxLightmapSize + 0.7, 7) "
        "return A.getOption(A.kOptionTexturesMipmapBias), A.getOption(A.kOptionSwapInterval), A.getOption(A.kOptionNetworkStreams), "
        "A.getOption(A.kOptionTerrainsQuality), A.getOption(64), A.getOption(-1), A.getOption(A.kOptionMaxLightmapSize), A.getOption()",
      "-0.5, 4.2949673e+09, -1, 2, 0, 0, 7, 0", nullptr },
    { "OptionDefaultsAndEffects", "", 0,
      A "local a = A.getOption(A.kOptionDynamicShadowsBufferSize) A.setOption(A.kOptionDynamicShadowsBufferSize, 300) "
        "local b = A.getOption(A.kOptionDynamicShadowsBufferSize) A.setOption(A.kOptionDynamicShadowsQuality, 4) "
        "local c = { A.getOption(16), A.getOption(17), A.getOption(18), A.getOption(19) } "
        "A.setOption(A.kOptionTexturesQuality, 3) "
        "return a, b, c[1], c[2], c[3], c[4], A.getOption(A.kOptionTexturesAnisotropyLevel), A.getOption(A.kOptionStereoscopic3DSeparation)",
      "1024, 300, 4, 1024, 1, 4, 8, 0.0450000018",
      "warning 0 kOptionDynamicShadowsBufferSize : invalid parameter (use 128, 256, 512, 1024, 2048 or 4096)" },

    // Overlay movies, listener, plug-ins, restart and quit
    { "OverlayMoviesThatCannotOpen", "", 0,
      A "return A.playOverlayMovie('Nope'), A.isOverlayMoviePlaying(), A.playOverlayExternalMovie('/dev/zero'), "
        "A.isOverlayMoviePlaying(), A.stopOverlayMovie()",
      "false, false, false, false", nullptr },
    { "AudioListener", "", 0,
      A "local r = A.setAudioListenerObject(__handle(2)) local a = A.getAudioListenerObject() ~= nil "
        "local r2 = A.setAudioListenerObject(nil) return r, a, r2, A.getAudioListenerObject()",
      "true, true, true, nil", "" },
    { "PluginsOutsideTheirFolderAreNotRegistered", "", 0,
      A "return A.registerNativePlugin('../../x'), A.isPluginRegistered('../../x'), A.isPluginRegistered('x'), A.isPluginRegistered()",
      "false, false, false, false", nullptr },
    { "RestartAndQuitOnlySetFlags", "", 0,
      A "A.restart() A.quit() return 1", "1", "" },
};

// Joins the fixture and the table, so a new row in aCases needs no test function of its own. The
// tests below build their own ScriptWorld and therefore have neither the helpers nor the names
// that Prepare sets.
VELMO_SCRIPT_CASES(ApplicationCases, Application, aCases)

// Without a current user every user function gives its default and changes nothing
TEST(ApplicationWithoutCurrentUser, DefaultsOnly)
{
    ScriptWorld w;
    // Only the identifier changes. The three users stay in the game, so the test can still look at
    // the one that is normally current and see whether anything was written to it.
    w.pGame->*GameAccess::pDefaultPlayerID = 9;                        // no user of that identifier
    // The write comes first, so that the count of 0 and the status 1 that follow show it went
    // nowhere. The defaults are not uniformly empty: the preloading status is -1, the aspect ratio
    // 1 and the storage check true.
    EXPECT_EQ(w.Call("local A = application A.setCurrentUserEnvironmentVariable('a', 1) "
                     "return A.getCurrentUser(), A.getCurrentUserScene(), A.getCurrentUserSceneName(), A.setCurrentUserScene('x'), "
                     "A.getCurrentUserAIVariable('Harness', 'n'), A.setCurrentUserAIVariable('Harness', 'n', 1), "
                     "A.getCurrentUserAIState('Harness'), A.getCurrentUserEnvironmentVariableCount(), "
                     "A.getCurrentUserEnvironmentVariableStatus('a'), A.startCurrentUserScenePreloading('x'), "
                     "A.getCurrentUserScenePreloadingStatus(), A.getCurrentUserActiveCamera(), A.saveCurrentUserEnvironment(), "
                     "A.checkCurrentUserEnvironmentLocalStorageValidity(), A.getCurrentUserViewportAspectRatio(), A.getCurrentUserViewportWidth(), "
                     "A.saveCurrentUserViewportToTexture('t', 8, 8)"),
              "nil, nil, \"\", false, nil, false, \"\", 0, 1, false, -1, nil, false, true, 1, 0, false");
    // A write that fell back to user 0 would still leave the script's own answers at their
    // defaults, so the user is asked directly.
    EXPECT_EQ(w.pUser->GetEnvironmentVariableCount(), 0u);
    EXPECT_FALSE(w.pGame->IsRestartRequested());
}

// The user whose AI runs the call is never destroyed under it, even when it is not the current one
TEST(ApplicationDestroyUser, TheRunningUserStays)
{
    ScriptWorld w;
    // Makes user 1 the current one while the script still runs in the AI of user 0. The refusal
    // below can then come only from the rule about the running user, not from the one about the
    // current user.
    w.pGame->*GameAccess::pDefaultPlayerID = 1;
    // If the switch had not worked, user 0 would be protected as the current user and the test
    // would pass without testing anything.
    ASSERT_EQ(w.pGame->GetDefaultPlayer(), w.pSecondUser);
    EXPECT_EQ(w.Call("application.destroyUser(application.getUser(0)) return application.getUserCount()"), "3");
    // The count alone would also hold if user 0 were replaced, so the pointer is compared as well.
    EXPECT_EQ(w.pGame->GetPlayer(0), w.pUser);
}

TEST(ApplicationFlags, RestartAndQuitWaitForTheNextFrame)
{
    ScriptWorld w;
    // Quit comes before restart, and a value is returned after both: neither call ends the
    // handler, and the second request does not clear the first.
    EXPECT_EQ(w.Call("application.quit() application.restart() return 2"), "2");   // the rest of the handler runs
    EXPECT_TRUE(w.pGame->IsStopRequested());
    EXPECT_TRUE(w.pGame->IsRestartRequested());
}

TEST(ApplicationOptions, HostCallbackSeesTheValueAndKeepsTheDisplay)
{
    ScriptWorld w;
    w.pGame->SetOptionCallback(OnOption, nullptr);
    // This world was not set up by the fixture, so the helper has to be registered here.
    lua_register(w.L(), "__optioncalls", OptionCalls);
    sOptionCalls.clear();
    // Both calls reach the host in script order. The value -1 becomes the entry 0xFFFFFFFF before
    // the callback sees it, hence 4294967295; the outer quotes are how the harness prints a
    // string.
    EXPECT_EQ(w.Call("application.setOption(application.kOptionFullscreen, 1) application.setOption(4, -1) return __optioncalls()"),
              "\"0=1 4=4294967295\"");
    // The option table takes the new value even though a host callback is installed.
    EXPECT_EQ(w.pGame->GetOption(0), 1u);
    w.pGame->SetOptionCallback(nullptr, nullptr);
}

TEST(ApplicationOptions, MasterVolumeIsAPercentage)
{
    ScriptWorld w;
    w.Call("application.setOption(application.kOptionAudioMasterVolume, 50)");
    // The percentage is divided by 100 on its way to the sound device: 50 becomes 0.5.
    EXPECT_FLOAT_EQ(w.oSound.GetMasterVolume(), 0.5f);
}

// Effects that reach the engine's own objects
TEST(ApplicationOptions, EffectsReachTheirObjects)
{
    ScriptWorld w;
    // The results are read from the objects that act on the options, since a value that merely sat
    // in the option table would pass a plain set and get.
    w.Call("local A = application A.setOption(A.kOptionTexturesQuality, 4) A.setOption(A.kOptionMaxEventBouncesPerFrame, 100) "
           "A.setOption(A.kOptionNativeStringPoolSize, 4096) A.setOption(A.kOptionParticlesRotationEnabled, 0) "
           "A.setOption(A.kOptionMaxJoypadsAllowed, 2)");
    // None of the script's calls passes 16, so entry 23 holds a value derived from another option.
    EXPECT_EQ(w.pGame->GetOption(23), 16u);                         // the device keeps what its capabilities allow
    ASSERT_NE(w.pGame->GetMessageManager(), nullptr);
    EXPECT_EQ(w.pGame->GetMessageManager()->GetMaxMessageBouncePerFrame(), 100u);
    EXPECT_EQ(w.pGame->GetAIStack()->GetNativeStringPoolSize(), 4096u);
    EXPECT_FALSE(GFXParticleSystemInstance::AreRotationsEnabled());
    // The input device may be absent, and the joypad limit is then not checked.
    if (INPDevice *d = Kernel::GetInstance()->pINPDevice)
    {
        EXPECT_EQ(d->GetMaxAllowedJoypads(), 2u);
    }
    // The rotation switch is static in the particle class and outlives this world, so it is turned
    // on again for the tests that follow, which also checks the way back.
    w.Call("application.setOption(application.kOptionParticlesRotationEnabled, 1)");
    EXPECT_TRUE(GFXParticleSystemInstance::AreRotationsEnabled());
}

// Every option number goes through set and get; the raw entries follow the value's kind
TEST(ApplicationOptions, AllSixtyFourRoundTrip)
{
    ScriptWorld w;
    typedef AIScriptAPI_Application P;
    for (uint32_t i = 0; i < Game::kOptionCount; ++i)
    {
        SCOPED_TRACE(i);
        // These four entries hold the bits of a float; the others hold an integer. A new float
        // option has to be added here as well as to the conversion functions.
        const bool bFloat = i == 24 || i == 31 || i == 32 || i == 36;
        // For -0.5 a float entry keeps the value exactly, as 0xBF000000, while an integer entry
        // cuts the fraction towards zero and stores 0.
        EXPECT_EQ(P::OptionEntryFromNumber(i, -0.5), bFloat ? 0xBF000000u : 0u);
        // For -1.0 a float entry gets 0xBF800000 and an integer entry wraps to all bits set.
        EXPECT_EQ(P::OptionEntryFromNumber(i, -1.0), bFloat ? 0xBF800000u : 0xFFFFFFFFu);
        if (bFloat)
        {
            // With all bits set a float is a NaN, which equals nothing, itself included, so the
            // check asks isnan instead of comparing.
            EXPECT_TRUE(std::isnan(P::NumberFromOptionEntry(i, 0xFFFFFFFFu)));
        }
        else
        {
            // Option 10 is the one entry read back as signed; the same bits give 4294967295 for
            // the other integer options.
            EXPECT_EQ(P::NumberFromOptionEntry(i, 0xFFFFFFFFu), i == 10 ? -1.0 : 4294967295.0);
            // Converting a NaN to an integer type is undefined in C++, so the function must settle
            // the case itself, and it gives 0.
            EXPECT_EQ(P::OptionEntryFromNumber(i, std::nan("")), 0u);
        }
    }
    // Stored entries read back through the game (values without an effect that changes them)
    const uint32_t aQuiet[] = { 3, 6, 7, 8, 9, 10, 13, 26, 42, 56, 57, 58, 59, 60, 61, 62, 63 };
    // None of these numbers is a float option, so 3.7 is stored as 3 in each of them.
    for (uint32_t i : aQuiet)
    {
        const std::string s = std::to_string(i);
        EXPECT_EQ(w.Call("application.setOption(" + s + ", 3.7) return application.getOption(" + s + ")"), "3") << i;
    }
    // The float counterpart: the fraction survives, and 0.25 has an exact binary form, so the
    // printed text is exact too.
    EXPECT_EQ(w.Call("application.setOption(31, 0.25) return application.getOption(31)"), "0.25");
}

// The same access pattern as GameAccess, here for the horizontal stretch factor that multiplies
// the aspect ratio.
struct DeviceAccess : GFXDevice
{
    static constexpr auto pStretch = &DeviceAccess::fDisplayHorizontalStretchFactor;
};

// Rotations, viewport fractions and stretch factors against the 800 x 600 window
TEST(ApplicationViewport, RotationsFractionsAndStretch)
{
    ScriptWorld w;
    typedef AIScriptAPI_Application P;
    GFXDevice *d = Kernel::GetInstance()->pGFXDevice;
    ASSERT_NE(d, nullptr);
    GFXRenderTarget *t = d->GetCurrentRenderTarget();
    ASSERT_NE(t, nullptr);
    // The inputs are the rotation in degrees, the viewport's fractions of the window and the
    // stretch; the rest is expected. Fractions apply before a quarter turn swaps the sides: at -90
    // with 0.5 and 0.25, 800 x 600 gives 400 x 150 and then 150 x 400. At 90 with no height
    // fraction, 800 x 0 becomes 0 x 800.
    struct Case { int16_t iRotation; float fw, fh, fStretch; float fWidth, fHeight, fRatio; };
    const Case aCases[] = {
        {   0, 1.0f, 1.0f,  1.0f, 800.0f, 600.0f, 800.0f / 600.0f },
        {  90, 1.0f, 1.0f,  1.0f, 600.0f, 800.0f, 0.75f },
        { 180, 0.5f, 0.25f, 1.0f, 400.0f, 150.0f, 400.0f / 150.0f },
        { -90, 0.5f, 0.25f, 2.0f, 150.0f, 400.0f, 0.1875f },          // (400 / 150) x 2, inverted
        {   0, 1.0f, 0.0f,  2.0f, 800.0f,   0.0f, 2.0f },             // no height fraction: 1, then the stretch
        {  90, 1.0f, 0.0f,  1.0f,   0.0f, 800.0f, 1.0f },
        {  90, 1.0f, 1.0f,  0.0f, 600.0f, 800.0f, 0.0f },             // a ratio of 0 stays 0
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(::testing::Message() << c.iRotation << " " << c.fw << "x" << c.fh << " stretch " << c.fStretch);
        d->SetViewportRotation(c.iRotation);
        t->GetViewport()->Set(0.0f, 0.0f, c.fw, c.fh);
        static_cast<GFXDevice &>(*d).*DeviceAccess::pStretch = c.fStretch;
        // Both start at -1, a size no case expects, so a call that left them unwritten would be
        // noticed.
        float fw = -1.0f, fh = -1.0f;
        ASSERT_TRUE(P::GetCurrentUserViewportSize(fw, fh));
        EXPECT_FLOAT_EQ(fw, c.fWidth);
        EXPECT_FLOAT_EQ(fh, c.fHeight);
        EXPECT_FLOAT_EQ(P::GetCurrentUserViewportAspectRatio(), c.fRatio);
    }
    // The device and its target are reached through the kernel, not created by this test, so the
    // settings are put back to the plain full window.
    d->SetViewportRotation(0);
    t->GetViewport()->Set(0.0f, 0.0f, 1.0f, 1.0f);
    static_cast<GFXDevice &>(*d).*DeviceAccess::pStretch = 1.0f;
}

// The main thread sleeps at most a second a frame, whatever minimum a script sets
TEST(ApplicationFrameTime, AHugeMinimumCannotStallTheGame)
{
    ScriptWorld w;
    w.Call("application.setMinFrameTime(1e9)");
    const auto t0 = std::chrono::steady_clock::now();
    // The wait for the minimum frame time happens in this call, so it alone is timed, with a clock
    // that does not jump when the system time is set.
    w.pGame->UpdateFrameTimer();
    const double f = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // The upper bound leaves half a second for a busy machine. The lower one shows that the huge
    // minimum is cut to about a second and not simply ignored.
    EXPECT_LT(f, 1.5);
    EXPECT_GT(f, 0.9);
}

// Call counts of the two host callbacks. They are file-level, so the test sets them to 0 before it
// installs the callbacks.
int iPlayed = 0, iStopped = 0;
// The count goes up before the name is compared, so a refused movie counts as an attempt too. Only
// "refused.ogv" is turned down.
bool OnPlay( Game *, const String &s, void * )  { ++iPlayed; return !(s == String("refused.ogv")); }
void OnStop( Game *, void * )                   { ++iStopped; }

// A host that plays external movies itself
TEST(ApplicationOverlayMovies, HostCallbackPlaysExternalMovies)
{
    ScriptWorld w;
    iPlayed = iStopped = 0;
    w.pGame->SetPlayOverlayExternalMovieCallback(OnPlay, nullptr);
    w.pGame->SetStopOverlayExternalMovieCallback(OnStop, nullptr);
    EXPECT_EQ(w.Call("local A = application return A.playOverlayExternalMovie('intro.ogv'), A.isOverlayMoviePlaying(), "
                     "A.playOverlayExternalMovie('intro.ogv')"), "true, true, true");
    EXPECT_EQ(iPlayed, 1);                                          // the same name changes nothing
    // A host that refuses makes the call fail, and nothing is left playing: intro.ogv has already
    // been stopped to make way.
    EXPECT_EQ(w.Call("local A = application return A.playOverlayExternalMovie('refused.ogv'), A.isOverlayMoviePlaying()"),
              "false, false");
    EXPECT_EQ(iPlayed, 2);
    EXPECT_GE(iStopped, 1);                                         // the playing one was stopped first
    // The host accepts b.ogv, yet nothing plays afterwards: asking for an overlay movie of the
    // engine's own ends the external one, even when the new movie cannot be opened.
    EXPECT_EQ(w.Call("local A = application A.playOverlayExternalMovie('b.ogv') "
                     "return A.playOverlayMovie('Nope'), A.isOverlayMoviePlaying()"), "false, false");
    w.pGame->SetPlayOverlayExternalMovieCallback(nullptr, nullptr);
    w.pGame->SetStopOverlayExternalMovieCallback(nullptr, nullptr);
}

} // namespace
