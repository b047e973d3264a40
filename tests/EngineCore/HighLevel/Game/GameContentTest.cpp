/*
 * Checks what a game holds and how it lets go of it: AI stack, environment variables, scenes,
 * forced models and resources, audio listener and overlay movie, including saving, loading and
 * reloading. The kernel runs for each test with its work path in a temporary tree, and warnings
 * are collected in a shared list that tests search. Ownership is read from reference counts: a
 * test holds one reference to what it creates, the game adds its own, and the count must fall back
 * to one when the game drops the item. Tests release their own references before the kernel shuts
 * down.
 */
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Model/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"
#include "EngineCore/Vlmx/AIEngineAPI.h"
#include "EngineCore/Vlmx/AINativeAPI.h"

#include "support/ByteWriter.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;
using VelmoTest::TempTree;

namespace {

// Kept at file scope because the log takes a plain function pointer, which cannot carry a fixture.
// It outlives a single test, so SetUp empties it.
std::vector<std::string> aLines;
// The first argument is ignored. The text is copied into a string, so the entry does not depend on
// the caller's buffer after the call.
void OnLine( int, const char *p ) { aLines.push_back(p); }

// Deriving from Game gives access to its protected members. A pointer to an inherited member has
// the base class in its type, so these work on any Game through ->* without a cast, and no
// GameAccess is ever created.
struct GameAccess : Game
{
    static constexpr auto pRuntimeObjects   = &GameAccess::aRuntimeObjects;
    static constexpr auto pOverlayMovieSlot = &GameAccess::pOverlayMovie;
    static constexpr auto pOverlayName      = &GameAccess::sOverlayMovieName;
};

class GameContentTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    TempTree t;
    void SetUp( ) override
    {
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        // Set after Init and before any game is made, so that files such as Games/G.gam are looked
        // up and written inside the temporary tree.
        k.SetWorkPath(String(t.Root().c_str()));
        aLines.clear();
        // Installed after Init, so warnings from starting the kernel do not end up in the list.
        Log::SetWarningCallback(OnLine);
    }
    void TearDown( ) override
    {
        // Both callbacks go before the shutdown, so nothing logged while the kernel closes is
        // collected. The message callback is used by one test only and is cleared here as well.
        Log::SetWarningCallback(nullptr);
        Log::SetMessageCallback(nullptr);
        k.Shutdown();
    }
    // The name also decides the file that Save and Load use, so two games called G share
    // Games/G.gam. The caller owns the returned game and has to release it.
    Game *NewGame( const char *pName = "G" )
    {
        Game *g = k.pGameFactory->CreateEmptyGame();
        g->SetName(String(pName));
        // Cleared last, so that a test sees only the modifications it makes itself.
        g->SetModified(false);
        return g;
    }
    // The caller holds the first reference. The name matters because a game finds the model by
    // name when it is told to force it.
    ObjectModel *NewModel( const char *pName )
    {
        ObjectModel *m = k.GetObjectModelFactory()->CreateObjectModel(Object::kTypeDummy);
        m->SetName(String(pName));
        return m;
    }
    // Matches complete lines only, so expected messages have to be written out in full.
    bool Has( const std::string &s ) const
    {
        for (const std::string &l : aLines) if (l == s) return true;
        return false;
    }
};

// Set picks the variable's type from its argument: a float here makes a number, a String in the
// next helper makes a string.
AIVariable Number( float f )        { AIVariable v; v.Set(f); return v; }
AIVariable Text( const char *p )    { AIVariable v; v.Set(String(p)); return v; }

} // namespace

TEST_F(GameContentTest, ConstructionBuildsTheAIStackAndPublishesTheEngineAPIOnce)
{
    // Nothing is published by the kernel alone; it takes the creation of a game.
    EXPECT_EQ(VLMX::__pVLMXEAPIMI, nullptr);
    Game *a = NewGame("A");
    ASSERT_NE(a->GetAIStack(), nullptr);
    EXPECT_EQ(a->GetAIStack()->GetLoadedScriptAPI(), k.GetAIScriptAPI());
    EXPECT_EQ(a->GetAIStack()->GetLoadedNativeAPI(), k.GetAINativeAPI());   // the first game fills it
    EXPECT_EQ(VLMX::__pVLMXEAPIMI, k.GetAINativeAPI());

    Game *b = NewGame("B");                                     // finds it published already
    ASSERT_NE(b->GetAIStack(), nullptr);
    // Only the game that publishes the native API has it loaded in its stack. The script API is
    // loaded in both.
    EXPECT_EQ(b->GetAIStack()->GetLoadedNativeAPI(), nullptr);
    EXPECT_EQ(b->GetAIStack()->GetLoadedScriptAPI(), k.GetAIScriptAPI());

    // Frame timer values of a new game
    EXPECT_FLOAT_EQ(a->GetLastFrameTime(), 0.03f);
    EXPECT_FLOAT_EQ(a->GetAverageFrameTime(), 0.03f);
    EXPECT_EQ(a->GetTotalFrameTime(), 0.0f);
    EXPECT_EQ(a->GetFrameTimeFactor(), 1.0f);
    EXPECT_EQ(a->GetCurrentFrame(), 0u);
    EXPECT_FALSE(a->GetUseAverageFrameTime());
    EXPECT_EQ(a->GetCurrentRenderer(), nullptr);
    EXPECT_FALSE(a->HasEditionData());
    a->Release();
    b->Release();

    // Shutting down in the middle of the test shows that the published pointer is cleared. Init
    // has to follow, both to see the next game publish again and to leave a running kernel for
    // TearDown.
    k.Shutdown();                                               // the object goes: native code no longer sees it
    EXPECT_EQ(VLMX::__pVLMXEAPIMI, nullptr);
    ASSERT_TRUE(k.Init(Kernel::kModeClient));
    Game *c = NewGame("C");
    EXPECT_EQ(VLMX::__pVLMXEAPIMI, k.GetAINativeAPI());
    c->Release();
}

TEST_F(GameContentTest, DestructionReleasesEverythingTheGameHolds)
{
    Game *g = NewGame();
    // Each item is held by the game in a different way: as a forced model, as the default camera
    // model and as the audio listener.
    ObjectModel *pForced = NewModel("Forced");
    ObjectModel *pMain = NewModel("Main");
    Object *pListener = k.GetObjectFactory()->CreateObject(Object::kTypeDummy, 0x80000010u);
    g->ForceObjectModelToBeLoaded(String("Forced"), true);
    g->SetDefaultPlayerMainCameraModel(pMain);
    g->SetGlobalAudioListenerObject(pListener);
    g->AddReferencedScene(String("Level"), 0);
    // Two means one reference for the test and one for the game.
    EXPECT_EQ(pForced->GetRefCount(), 2u);
    EXPECT_EQ(pMain->GetRefCount(), 2u);
    EXPECT_EQ(pListener->GetRefCount(), 2u);

    aLines.clear();
    // The average frame rate is logged as a message and not as a warning, so this callback is
    // installed just around the release.
    Log::SetMessageCallback(OnLine);
    g->Release();
    Log::SetMessageCallback(nullptr);
    ASSERT_FALSE(aLines.empty());
    EXPECT_EQ(aLines[0], "Average FPS : 33.333336");            // the first thing the destructor does
    // The test's own reference is what remains. A count of 2 would mean the destructor forgot an
    // item, and 0 that it released one too often.
    EXPECT_EQ(pForced->GetRefCount(), 1u);
    EXPECT_EQ(pMain->GetRefCount(), 1u);
    EXPECT_EQ(pListener->GetRefCount(), 1u);
    // The scene came into being through AddReferencedScene and nobody else holds it, so it goes
    // with the game.
    EXPECT_EQ(k.GetSceneFactory()->GetScenesCount(), 0u);
    EXPECT_EQ(k.pGameFactory->GetGameCount(), 0u);
    pForced->Release();
    pMain->Release();
    pListener->Release();
}

TEST_F(GameContentTest, GlobalAudioListenerHoldsOneReference)
{
    Game *g = NewGame();
    Object *a = k.GetObjectFactory()->CreateObject(Object::kTypeDummy, 0x80000010u);
    Object *b = k.GetObjectFactory()->CreateObject(Object::kTypeDummy, 0x80000011u);
    EXPECT_TRUE(g->SetGlobalAudioListenerObject(a));
    EXPECT_TRUE(g->SetGlobalAudioListenerObject(a));           // the same object: no second reference
    EXPECT_EQ(a->GetRefCount(), 2u);
    // Replacing the listener gives back the reference on the old object and takes one on the new.
    EXPECT_TRUE(g->SetGlobalAudioListenerObject(b));
    EXPECT_EQ(a->GetRefCount(), 1u);
    EXPECT_EQ(b->GetRefCount(), 2u);
    EXPECT_EQ(g->GetGlobalAudioListenerObject(), b);
    // Null is a valid argument: it clears the listener, releases the object and still reports
    // success.
    EXPECT_TRUE(g->SetGlobalAudioListenerObject(nullptr));
    EXPECT_EQ(b->GetRefCount(), 1u);
    a->Release();
    b->Release();
    g->Release();
}

TEST_F(GameContentTest, InitialEnvironmentOperations)
{
    Game *g = NewGame();
    // Looking up a name does not create the variable; a missing one gives null.
    EXPECT_EQ(g->GetPlayerInitialEnvironmentVariable(String("score")), nullptr);
    AIVariable *p = g->AddPlayerInitialEnvironmentVariable(String("score"));
    ASSERT_NE(p, nullptr);
    // A variable just added has no value yet, so its type is nil until something is set.
    EXPECT_EQ(p->GetType(), AIVariable::eTypeNil);
    EXPECT_TRUE(g->HasBeenModified());
    g->SetModified(false);
    EXPECT_EQ(g->AddPlayerInitialEnvironmentVariable(String("score")), p);   // existing: no change
    EXPECT_FALSE(g->HasBeenModified());

    // The steps build on one another, starting from the single variable score: setting it keeps 1,
    // adding name makes 2, removing score leaves 1, removing an absent name changes nothing,
    // removing index 0 leaves 0. Changing their order would invalidate the counts.
    struct Step { const char *pLabel; std::function<void ( )> fDo; uint32_t nAfter; } aSteps[] = {
        { "set existing", [g] { g->SetPlayerInitialEnvironmentVariable(String("score"), Number(12)); }, 1 },
        { "set new",      [g] { g->SetPlayerInitialEnvironmentVariable(String("name"), Text("abc")); },  2 },
        { "remove",       [g] { g->RemovePlayerInitialEnvironmentVariable(String("score")); },        1 },
        { "remove absent",[g] { g->RemovePlayerInitialEnvironmentVariable(String("none")); },         1 },
        { "remove at",    [g] { g->RemovePlayerInitialEnvironmentVariableAt(0); },                    0 },
        { "remove all",   [g] { g->RemoveAllPlayerInitialEnvironmentVariables(); },                   0 },
    };
    for (const Step &s : aSteps)
    {
        // Reset before each step so that the flag shows this step alone. Even removing an absent
        // name, or clearing an empty table, has to set it.
        g->SetModified(false);
        s.fDo();
        EXPECT_TRUE(g->HasBeenModified()) << s.pLabel;
        EXPECT_EQ(g->GetPlayerInitialEnvironmentVariableCount(), s.nAfter) << s.pLabel;
        // This is the one step after which both variables exist, so order and values can be
        // checked together.
        if (std::string(s.pLabel) == "set new")
        {
            // The name has four letters and score five, so score comes second although it was
            // added first.
            EXPECT_STREQ(g->GetPlayerInitialEnvironmentVariableNameAt(1).GetSafeBuffer(), "score");  // sorted: shorter first
            EXPECT_EQ(g->GetPlayerInitialEnvironmentVariableAt(1)->GetNumberValue(), 12.0f);
            EXPECT_STREQ(g->GetPlayerInitialEnvironmentVariable(String("name"))->GetStringValue().GetSafeBuffer(), "abc");
        }
    }
    g->Release();
}

TEST_F(GameContentTest, InitialEnvironmentRoundTripsThroughTheGameFile)
{
    Game *g = NewGame();
    g->SetPlayerInitialEnvironmentVariable(String("score"), Number(12));
    g->SetPlayerInitialEnvironmentVariable(String("name"), Text("abc"));
    AIVariable oFlag;
    oFlag.Set(true);
    g->SetPlayerInitialEnvironmentVariable(String("ok"), oFlag);
    // The folder has to exist before saving, because the file is written into it.
    t.AddFolder("Games");
    ASSERT_TRUE(g->Save());
    g->Release();

    // The section as written: the count, then name and stored value in table order
    const std::string sFile = t.Read("Games/G.gam");
    ByteWriter w;
    // The byte after each name gives the type: 3 for a boolean, 2 for a string, 1 for a number.
    // The entries run from the shortest name to the longest, not in the order they were set.
    w.BeginSection().U32(3).Str("ok").U8(3).U8(1).Str("name").U8(2).Str("abc").Str("score").U8(1).F32(12).EndSection();
    // Searching for the section instead of comparing the entire file keeps this test independent
    // of the other blocks.
    EXPECT_NE(sFile.find(w.String()), std::string::npos);

    // Loading keeps variables of other names and overwrites those of the same name
    Game *h = NewGame();
    // One name is absent from the file, the other is present with a different type. After loading
    // there are three variables from the file plus this one, which makes 4, and score has turned
    // from a string into a number.
    h->SetPlayerInitialEnvironmentVariable(String("kept"), Number(1));
    h->SetPlayerInitialEnvironmentVariable(String("score"), Text("old"));
    ASSERT_TRUE(h->Load());
    EXPECT_EQ(h->GetPlayerInitialEnvironmentVariableCount(), 4u);
    EXPECT_EQ(h->GetPlayerInitialEnvironmentVariable(String("score"))->GetNumberValue(), 12.0f);
    EXPECT_TRUE(h->GetPlayerInitialEnvironmentVariable(String("ok"))->GetBooleanValue());
    EXPECT_EQ(h->GetPlayerInitialEnvironmentVariable(String("kept"))->GetNumberValue(), 1.0f);
    // Setting the two variables marked the game as modified; a successful load clears that again.
    EXPECT_FALSE(h->HasBeenModified());
    h->Release();
}

TEST_F(GameContentTest, HostileInitialEnvironmentSectionsStayInside)
{
    // Builds a game file that is well formed except for the environment section, whose content
    // each case supplies.
    auto File = [] ( const std::function<void ( ByteWriter & )> &fSection ) {
        ByteWriter w;
        w.Header("NcX", 9).U32(0).Str("").Str("").U32(0).U32(0).U32(0);
        w.BeginSection();
        fSection(w);
        w.EndSection();
        w.BeginSection().EndSection();                          // edition data
        // With real bytes behind the section, a reader that ran past its end would pick them up
        // instead of merely hitting the end of the file.
        w.U32(0xCAFE);                                           // bytes after the last block
        return w.String();
    };
    // A count or a name that does not fit the section fails the load (nothing is read past it); a
    // value cut inside it is read as far as it goes
    struct Case { const char *pLabel; std::function<void ( ByteWriter & )> fSection; bool bLoads; uint32_t nVariables; } aCases[] = {
        { "huge count",       [] ( ByteWriter &w ) { w.U32(0x10000000u).Str("a").U8(0); },             false, 0 },
        { "long name",        [] ( ByteWriter &w ) { w.U32(1).U32(0x7FFFFFFFu).Chars("ab"); },         false, 0 },
        { "value cut",        [] ( ByteWriter &w ) { w.U32(2).Str("a").U8(1).F32(2).Str("b").U8(2).U32(90).Chars("xy"); }, true, 2 },
        { "nil and empty",    [] ( ByteWriter &w ) { w.U32(2).Str("").U8(0).Str("n").U8(0); },          true, 2 },
    };
    // A count of 0x10000000 with room for one entry fails the load and leaves no variables. In the
    // cut case a string claims 90 characters but only two are there, and the load still succeeds
    // with both variables.
    for (const Case &c : aCases)
    {
        // Each case writes to the same path, so the new game, again called G, loads the file of
        // the current case.
        t.AddFile("Games/G.gam", File(c.fSection));
        Game *g = NewGame();
        EXPECT_EQ(g->Load(), c.bLoads) << c.pLabel;
        EXPECT_EQ(g->GetPlayerInitialEnvironmentVariableCount(), c.nVariables) << c.pLabel;
        g->Release();
    }
}

TEST_F(GameContentTest, ReferencedScenesLoadAndUnload)
{
    Game *g = NewGame();
    EXPECT_TRUE(g->LoadAllReferencedScenes());                  // nothing to load
    g->AddReferencedScene(String("Outside"), Game::kSceneRefExternal);
    g->AddReferencedScene(String("Made"), Game::kSceneRefRuntime);
    EXPECT_TRUE(g->LoadAllReferencedScenes());                  // only an external scene fails (no scene file)
    g->AddReferencedScene(String("Level"), 0);
    EXPECT_FALSE(g->LoadAllReferencedScenes());

    Scene *pLevel = g->GetReferencedScene(String("Level"));
    Object *o = k.GetObjectFactory()->CreateObject(Object::kTypeDummy, 0);
    pLevel->AddObject(o);
    // The scene holds its own reference, so the object stays in it after the test lets go.
    o->Release();
    ASSERT_EQ(pLevel->GetObjectCount(), 1u);
    // Unloading empties the scenes but keeps them in the list of references, so the pointer to the
    // level stays usable below.
    g->UnloadAllReferencedScenes();
    EXPECT_EQ(pLevel->GetObjectCount(), 0u);
    EXPECT_EQ(g->GetReferencedScenesCount(), 3u);               // still referenced

    // These calls only queue scenes by identifier. The repeated identifier is queued once and 7 is
    // added without being checked against the referenced scenes, which makes 2.
    g->UnloadReferencedScene(pLevel->GetID());
    g->UnloadReferencedScene(pLevel->GetID());
    g->UnloadReferencedScene(7);
    EXPECT_EQ(g->GetScenesToUnloadCount(), 2u);
    g->Release();
}

TEST_F(GameContentTest, ForcedObjectModelsAndResources)
{
    Game *g = NewGame();
    ObjectModel *m = NewModel("Hero");
    g->ForceObjectModelToBeLoaded(String("Hero"), true);
    g->ForceObjectModelToBeLoaded(String("Hero"), true);        // listed already: nothing
    ASSERT_EQ(g->GetObjectModelForcedToBeLoadedCount(), 1u);
    EXPECT_EQ(g->GetObjectModelForcedToBeLoadedAt(0), m);
    // Two calls with the same name have added a single reference to the test's own.
    EXPECT_EQ(m->GetRefCount(), 2u);
    g->ForceObjectModelToBeLoaded(String("Hero"), false);
    EXPECT_EQ(g->GetObjectModelForcedToBeLoadedCount(), 0u);
    EXPECT_EQ(m->GetRefCount(), 1u);

    aLines.clear();
    g->ForceObjectModelToBeLoaded(String(""), true);            // an empty name: nothing, silently
    g->ForceObjectModelToBeLoaded(String("Ghost"), false);      // not listed, not forced: nothing
    EXPECT_TRUE(aLines.empty());
    // Forcing is what triggers loading, so only this call warns about the unknown name, and the
    // failed model is not listed.
    g->ForceObjectModelToBeLoaded(String("Ghost"), true);
    EXPECT_TRUE(Has("Cannot load object model 'Ghost'"));
    EXPECT_EQ(g->GetObjectModelForcedToBeLoadedCount(), 0u);

    // The script needs a file in the tree, because forcing a resource loads it.
    t.AddFile("Scripts/S.lua", "return 1\n");
    g->ForceResourceToBeLoaded(Resource::kTypeScript, String("S"), true);
    ASSERT_EQ(g->GetResourceForcedToBeLoadedCount(), 1u);
    Resource *r = g->GetResourceForcedToBeLoadedAt(0);
    EXPECT_EQ(r->GetRefCount(), 1u);                            // the game's reference alone keeps it
    g->ForceResourceToBeLoaded(Resource::kTypeScript, String("S"), true);
    g->ForceResourceToBeLoaded(Resource::kTypeXMLTemplate, String("S"), false);   // another type: not listed
    EXPECT_EQ(g->GetResourceForcedToBeLoadedCount(), 1u);
    // A resource that cannot be loaded is left out of the list, so the count stays at 1.
    g->ForceResourceToBeLoaded(Resource::kTypeAIModel, String("Missing"), true);   // no such file
    EXPECT_EQ(g->GetResourceForcedToBeLoadedCount(), 1u);

    // Something is forced again so that both lists have content when they are cleared. Clearing
    // them in bulk leaves the modified flag alone.
    g->ForceObjectModelToBeLoaded(String("Hero"), true);
    g->SetModified(false);
    g->RemoveAllObjectModelsForcedToBeLoaded();
    g->RemoveAllResourcesForcedToBeLoaded();
    EXPECT_FALSE(g->HasBeenModified());
    EXPECT_EQ(g->GetResourceForcedToBeLoadedCount(), 0u);
    // The game held the only reference to the script, so it is unloaded here, and r no longer
    // points to a live resource.
    EXPECT_EQ(k.pResourceFactory->GetLoadedPersistantResourceCount(Resource::kTypeScript), 0u);
    EXPECT_EQ(m->GetRefCount(), 1u);
    m->Release();
    g->Release();
}

TEST_F(GameContentTest, SearchReferencedResources)
{
    Game *g = NewGame();
    g->AddAdditionalResourceReference(Resource::kTypeTexture, String("Sky"));
    g->AddAdditionalResourceReference(Resource::kTypeScript, String("S"));
    g->AddAdditionalResourceReference(Resource::kTypeMaterial, String(""));   // a type with references: an empty name warns
    Array<ResourceRef, 0> aRefs;
    // The result tells whether the search added anything. The reference with an empty name is
    // skipped with a warning, so two of the three arrive.
    EXPECT_TRUE(g->SearchReferencedResources(Game::kAnyResourceType, aRefs, false, false));
    ASSERT_EQ(aRefs.GetCount(), 2u);
    EXPECT_TRUE(aRefs.Contains(ResourceRef(Resource::kTypeTexture, String("Sky"))));
    EXPECT_TRUE(Has("Bad resource file name"));
    // Searching into the same array adds no duplicates, hence false.
    EXPECT_FALSE(g->SearchReferencedResources(Game::kAnyResourceType, aRefs, false, false));   // all there already

    // One type only
    Array<ResourceRef, 0> aScripts;
    EXPECT_TRUE(g->SearchReferencedResources(Resource::kTypeScript, aScripts, false, false));
    ASSERT_EQ(aScripts.GetCount(), 1u);
    EXPECT_EQ(aScripts[0].GetType(), Resource::kTypeScript);

    // Only modified: a resource that is not loaded cannot be asked and is listed; a loaded one
    // that has not changed is not.
    t.AddFile("Scripts/S.lua", "return 1\n");
    // Now the script is loaded and unchanged while the texture is still not loaded, which gives
    // one resource of each kind to the search below.
    g->ForceResourceToBeLoaded(Resource::kTypeScript, String("S"), true);
    Array<ResourceRef, 0> aModified;
    EXPECT_TRUE(g->SearchReferencedResources(Game::kAnyResourceType, aModified, true, false));
    ASSERT_EQ(aModified.GetCount(), 1u);
    EXPECT_EQ(aModified[0].GetType(), Resource::kTypeTexture);

    // Additional models that cannot load are skipped with a warning
    g->AddAdditionalObjectModelReference(String("Ghost"));
    aLines.clear();
    Array<ResourceRef, 0> aMore;
    // Neither the result nor the array is checked here, only the warning: a model that cannot load
    // must not stop the search.
    g->SearchReferencedResources(Game::kAnyResourceType, aMore, false, false);
    EXPECT_TRUE(Has("Cannot load object model 'Ghost'"));
    g->Release();
}

TEST_F(GameContentTest, SearchReferencedObjectModelsAddsTheMainModelsOnce)
{
    Game *g = NewGame();
    Array<ObjectModel *, 0> aModels;
    EXPECT_FALSE(g->SearchReferencedObjectModels(Object::kTypeAny, aModels, false));
    ObjectModel *a = NewModel("Body");
    ObjectModel *b = NewModel("Eye");
    g->SetDefaultPlayerMainObjectModel(a);
    g->SetDefaultPlayerMainCameraModel(b);
    // The scene is empty, so it adds no models of its own to the result.
    g->AddReferencedScene(String("Level"), 0);
    EXPECT_TRUE(g->SearchReferencedObjectModels(Object::kTypeAny, aModels, false));
    ASSERT_EQ(aModels.GetCount(), 2u);
    // The main object model comes before the camera model, in a fixed order.
    EXPECT_EQ(aModels[0], a);
    EXPECT_EQ(aModels[1], b);
    EXPECT_FALSE(g->SearchReferencedObjectModels(Object::kTypeAny, aModels, false));
    // One reference is the test's and one the game's.
    EXPECT_EQ(a->GetRefCount(), 2u);                            // the array holds no reference
    g->Release();
    a->Release();
    b->Release();
}

namespace {
// Records the host calls in order, so that one comparison can check both which calls were made and
// in what sequence.
std::vector<std::string> aMovieCalls;
bool bAcceptExternal = true;
// The call is recorded before it is answered, so a refused movie appears in the list too.
bool OnPlayExternal( Game *, const String &s, void * ) { aMovieCalls.push_back("play " + std::string(s.GetSafeBuffer())); return bAcceptExternal; }
void OnStopExternal( Game *, void * ) { aMovieCalls.push_back("stop"); }
} // namespace

TEST_F(GameContentTest, OverlayMovieThroughTheHostAndThePlayer)
{
    Game *g = NewGame();
    aMovieCalls.clear();
    g->SetPlayOverlayExternalMovieCallback(OnPlayExternal, nullptr);
    g->SetStopOverlayExternalMovieCallback(OnStopExternal, nullptr);

    g->StopOverlayMovie();                                      // no movie: the host is told all the same
    EXPECT_TRUE(g->PlayOverlayExternalMovie(String("intro.ogg")));
    // The game counts as playing because the host accepted the movie, although it has no movie
    // object of its own to return.
    EXPECT_TRUE(g->IsOverlayMoviePlaying());
    EXPECT_TRUE(g->PlayOverlayExternalMovie(String("intro.ogg")));   // the same name: nothing happens
    bAcceptExternal = false;
    EXPECT_FALSE(g->PlayOverlayExternalMovie(String("outro.ogg")));   // the host refuses: nothing plays
    bAcceptExternal = true;
    // The explicit stop gives the first entry. Every attempt to play a new name stops first and
    // then plays, so intro adds two entries, its repetition none, and the refused outro two more.
    EXPECT_EQ(aMovieCalls, (std::vector<std::string>{ "stop", "stop", "play intro.ogg", "stop", "play outro.ogg" }));
    EXPECT_EQ(g->GetPlayingOverlayMovie(), nullptr);

    // Without host callbacks the movie player opens it; none opens until movies are decoded.
    g->SetPlayOverlayExternalMovieCallback(nullptr, nullptr);
    g->SetStopOverlayExternalMovieCallback(nullptr, nullptr);
    EXPECT_FALSE(g->PlayOverlayExternalMovie(String("file.ogg")));
    EXPECT_FALSE(g->PlayOverlayMovie(String("Intro")));
    EXPECT_FALSE(g->PlayOverlayMovie(String("")));

    // A movie being played is stopped and released, and the name cleared.
    MOVMovie *pMovie = nullptr;
    // Creation gives the test its reference. The one added next belongs to the game and has to
    // exist before the pointer is put in the slot, because StopOverlayMovie releases it.
    ASSERT_TRUE(MOVMovie::Create(&pMovie));
    pMovie->AddRef();
    pMovie->Play();
    // The member is written directly, since no public call can put a playing movie there in this
    // test.
    g->*GameAccess::pOverlayMovieSlot = pMovie;                     // the game's reference
    g->*GameAccess::pOverlayName = String("Intro");
    EXPECT_TRUE(g->IsOverlayMoviePlaying());
    EXPECT_EQ(g->GetPlayingOverlayMovie(), pMovie);
    g->StopOverlayMovie();
    EXPECT_FALSE(g->IsOverlayMoviePlaying());
    EXPECT_EQ(g->GetPlayingOverlayMovie(), nullptr);
    // The movie is asked to stop through a flag and outlives the game's hold on it, which is why
    // the test keeps its own reference until after this check.
    EXPECT_TRUE(pMovie->WantStop());
    EXPECT_EQ(pMovie->GetRefCount(), 1u);
    pMovie->Release();
    g->Release();
}

TEST_F(GameContentTest, MovieStateFlagsAndProgress)
{
    MOVMovie *m = nullptr;
    ASSERT_TRUE(MOVMovie::Create(&m));
    EXPECT_EQ(m->GetType(), Resource::kTypeMovie);
    // 0x41 combines 0x01 for paused with 0x40 for starting on first use.
    EXPECT_EQ(m->GetStateFlags(), 0x41u);                       // paused, starts on first use
    // The flags carry over from step to step. Play clears both starting flags, pause sets 0x01,
    // and stop adds 0x02 to make 0x03. The second play removes only 0x01, leaving 0x02.
    struct Step { const char *pLabel; void (*fDo)( MOVMovie * ); uint32_t iFlags; } aSteps[] = {
        { "play",  [] ( MOVMovie *p ) { EXPECT_TRUE(p->Play()); }, 0x00 },
        { "pause", [] ( MOVMovie *p ) { p->Pause(); },             0x01 },
        { "stop",  [] ( MOVMovie *p ) { p->Stop(); },              0x03 },
        { "play",  [] ( MOVMovie *p ) { p->Play(); },              0x02 },   // the stop request stays for the player
    };
    for (const Step &s : aSteps)
    {
        s.fDo(m);
        EXPECT_EQ(m->GetStateFlags(), s.iFlags) << s.pLabel;
    }
    EXPECT_EQ(m->GetStreamKind(), MOVMovie::kStreamNone);
    EXPECT_EQ(m->OGGStreamGetPlaybackProgress(), 0.0f);
    // The movie has no file behind it, so loading fails with a warning that shows the empty name.
    // Saving reports success all the same.
    EXPECT_FALSE(m->Load());
    EXPECT_TRUE(Has("Error while opening movie ''"));
    EXPECT_TRUE(m->Save());
    m->Release();
}

TEST_F(GameContentTest, ReloadDropsWhatTheGameHoldsThenLoadsAgain)
{
    Game *g = NewGame();
    g->AddReferencedScene(String("Level"), 0);
    g->SetPlayerInitialEnvironmentVariable(String("score"), Number(5));
    t.AddFolder("Games");
    // The file holds only the level and the score. Everything set up after this line exists in
    // memory alone and has to be gone after the reload.
    ASSERT_TRUE(g->Save());

    ObjectModel *m = NewModel("Hero");
    g->ForceObjectModelToBeLoaded(String("Hero"), true);
    g->SetDefaultPlayerMainObjectModel(m);
    Object *pListener = k.GetObjectFactory()->CreateObject(Object::kTypeDummy, 0x80000010u);
    g->SetGlobalAudioListenerObject(pListener);
    g->AddReferencedScene(String("Extra"), 0);
    // The object goes straight into the runtime table, so the reference the table is expected to
    // own is added by hand; the reload then gives that one back.
    Object *r = k.GetObjectFactory()->CreateObject(Object::kTypeDummy, 0x80000008u);
    (g->*GameAccess::pRuntimeObjects).Add(0x80000008u, r);
    r->AddRef();

    ASSERT_TRUE(g->Reload());
    EXPECT_EQ(g->GetObjectModelForcedToBeLoadedCount(), 0u);
    EXPECT_FALSE(g->HasDefaultPlayerMainObjectModel());
    EXPECT_EQ(g->GetGlobalAudioListenerObject(), nullptr);
    EXPECT_EQ(g->GetObjectA(0x80000008u, 0), nullptr);
    // Each count falls from 2 to 1: the reload has released the game's references once and left
    // the test's own.
    EXPECT_EQ(r->GetRefCount(), 1u);
    EXPECT_EQ(m->GetRefCount(), 1u);
    EXPECT_EQ(pListener->GetRefCount(), 1u);
    // Extra was added after saving and is dropped, while Level is read back from the file. If the
    // old list were kept, there would be more than one scene here.
    ASSERT_EQ(g->GetReferencedScenesCount(), 1u);
    EXPECT_STREQ(g->GetReferencedSceneNameAt(0), "Level");
    EXPECT_EQ(g->GetPlayerInitialEnvironmentVariable(String("score"))->GetNumberValue(), 5.0f);
    r->Release();
    pListener->Release();
    m->Release();
    g->Release();
}
