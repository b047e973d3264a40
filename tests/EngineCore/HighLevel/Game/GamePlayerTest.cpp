// A user of a game: its settings and their reference rules, the voice list and the environment
// model with its storage callbacks.

#include "support/AIGame.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"

#include <gtest/gtest.h>

using namespace Corvane::EngineCore;
using VelmoTest::AIGame;

namespace {

// Drives one user of a game through its settings, sound list, scenes, environment variables and
// storage operations. Each test gets its own AIGame and the user with index 0 created in it, and
// works on that user through p. Objects come from the kernel's factory with one reference that the
// test owns, so the reference counts can be checked as exact numbers. Storage callbacks and the
// user share two static FileUtils fields, the pool's busy flag and its last result; the destructor
// puts both back to idle because statics would carry over into the next test.
class GamePlayerTest : public ::testing::Test
{
protected:
    ~GamePlayerTest( ) override
    {
        FileUtils::bPersistentPoolBusy = false;
        FileUtils::iPersistentPoolLastOperationResult = 0;
    }
    Object     *NewObject       ( uint32_t iType )                  { return Kernel::GetInstance()->GetObjectFactory()->CreateObject(iType, 0); }

    AIGame      g;
    // Must stay declared after g: members are initialised in declaration order, and this
    // initialiser already uses g.pGame.
    GamePlayer *p               = g.pGame->CreatePlayer(0, 0, 0);
};

TEST_F(GamePlayerTest, ANewUserHasItsDefaults)
{
    EXPECT_TRUE(p->IsLocal());
    EXPECT_TRUE(p->IsRenderingEnabled());
    ASSERT_NE(p->GetViewport(), nullptr);
    EXPECT_TRUE(p->GetViewport()->HasFullArea());
    EXPECT_EQ(p->GetRenderPriority(), 127);
    EXPECT_EQ(p->GetClearMode(), 0);
    EXPECT_EQ(p->GetDisplay(), 0);
    EXPECT_EQ(p->GetEnvironmentName(), String("Default"));
    EXPECT_EQ(p->GetSoundSourceRolloffFactor(), 1.0f);
    EXPECT_EQ(p->GetSoundSourceReferenceDistance(), 1.0f);
    EXPECT_EQ(p->GetScenePreloadingStatus(), -1.0f);
    ASSERT_NE(p->GetHUDTree(), nullptr);
    EXPECT_EQ(p->GetHUDTree()->GetPlayer(), p);
    EXPECT_FALSE(p->GetHUDTree()->IsCursorInside());
    EXPECT_FALSE(p->GetHUDTree()->IsVirtualKeyboardNeeded());
    EXPECT_EQ(p->GetHUDTree()->GetActionFromTag(String("any")), nullptr);
    // A user that stops being local loses its viewport and drops out of the local count, though it
    // still exists in the game.
    p->SetLocal(false);
    EXPECT_EQ(p->GetViewport(), nullptr);
    EXPECT_EQ(g.pGame->GetLocalPlayerCount(), 0u);
}

TEST_F(GamePlayerTest, SettersKeepTheirReferenceRules)
{
    Object *pCamera = NewObject(Object::kTypeCamera);
    Object *pOther = NewObject(Object::kTypeCamera);
    Object *pDummy = NewObject(Object::kTypeDummy);

    // One reference from creation plus the user's own gives 2. Setting the same object again must
    // leave the count at 2, or the later releases would not bring it back to the pool.
    p->SetMainObject(pDummy);
    EXPECT_EQ(pDummy->GetRefCount(), 2u);
    EXPECT_TRUE(pDummy->IsTemporary());
    p->SetMainObject(pDummy);
    EXPECT_EQ(pDummy->GetRefCount(), 2u);

    p->SetMainCamera(pDummy);                       // not a camera
    EXPECT_EQ(p->GetMainCamera(), nullptr);
    p->SetMainCamera(pCamera);
    EXPECT_EQ(p->GetActiveCamera(), pCamera);       // the main one stands in
    // Switched off first, so that the check below proves that choosing an active camera also
    // activates it.
    pOther->SetActive(false);
    p->SetActiveCamera(pOther);
    EXPECT_EQ(p->GetActiveCamera(), pOther);
    EXPECT_TRUE(pOther->IsActive());
    EXPECT_EQ(pOther->GetRefCount(), 2u);
    // An object that is no camera clears the active camera instead of being ignored: pOther falls
    // from 2 references to 1, and the getter answers with the main camera again.
    p->SetActiveCamera(pDummy);
    EXPECT_EQ(p->GetActiveCamera(), pCamera);
    EXPECT_EQ(pOther->GetRefCount(), 1u);

    // The same object may fill two roles, and each role holds its own reference: creation, main
    // object and sound source make 3. Clearing one role gives back one reference.
    p->SetSoundSourceObject(pDummy);
    EXPECT_EQ(pDummy->GetRefCount(), 3u);
    p->SetSoundSourceObject(nullptr);
    EXPECT_EQ(pDummy->GetRefCount(), 2u);

    struct Case { float fIn, fOut; };
    // Negative input is raised to 0 and other values pass unchanged, for both settings: -3 reads
    // back as 0 and 2.5 as 2.5.
    for (const Case &c : { Case{ -3.0f, 0.0f }, Case{ 2.5f, 2.5f }, Case{ 0.0f, 0.0f } })
    {
        p->SetSoundSourceRolloffFactor(c.fIn);
        p->SetSoundSourceReferenceDistance(c.fIn);
        EXPECT_EQ(p->GetSoundSourceRolloffFactor(), c.fOut);
        EXPECT_EQ(p->GetSoundSourceReferenceDistance(), c.fOut);
    }

    GFXViewport v(0.1f, 0.2f, 0.3f, 0.4f);
    p->SetViewport(&v);
    EXPECT_EQ(p->GetViewport()->fWidth, 0.3f);
    // Null does not leave a local user without a viewport; it restores the full area.
    p->SetViewport(nullptr);
    EXPECT_TRUE(p->GetViewport()->HasFullArea());

    // From here p no longer points to a living user, so the remaining checks look at the objects
    // alone. The main object and the main camera each go from 2 references to 1, the test's own.
    g.pGame->DestroyPlayer(0);                       // releases what the user held
    EXPECT_EQ(pDummy->GetRefCount(), 1u);
    EXPECT_EQ(pCamera->GetRefCount(), 1u);
    pCamera->Release();
    pOther->Release();
    pDummy->Release();
}

TEST_F(GamePlayerTest, SoundDiffusionList)
{
    // Adding an identifier already in the list still answers true, but it neither grows the list
    // nor raises the modified flag. The flag is cleared between the steps so that each check sees
    // the effect of a single call.
    EXPECT_TRUE(p->AddUserToSoundDiffusionList(4));
    EXPECT_TRUE(p->HasSoundDiffusionListBeenModified());
    p->SetSoundDiffusionListModified(false);
    EXPECT_TRUE(p->AddUserToSoundDiffusionList(4));
    EXPECT_FALSE(p->HasSoundDiffusionListBeenModified());
    EXPECT_EQ(p->GetSoundDiffusionListUserCount(), 1u);
    // Identifier 9 was never added, so removing it is no change and the flag stays down.
    p->RemoveUserFromSoundDiffusionList(9);
    EXPECT_FALSE(p->HasSoundDiffusionListBeenModified());
    EXPECT_TRUE(p->AddUserToSoundDiffusionList(6));
    EXPECT_TRUE(p->IsUserInSoundDiffusionList(6));
    // New users go to the end: 4 holds index 0 and 6 index 1.
    EXPECT_EQ(p->GetSoundDiffusionListUserIDAt(1), 6u);
    p->SetSoundDiffusionListModified(false);
    p->RemoveUserFromSoundDiffusionList(4);
    EXPECT_TRUE(p->HasSoundDiffusionListBeenModified());
    p->SetSoundDiffusionListModified(false);
    // User 6 is still listed, so the first call is a real change; the second finds the list empty
    // and leaves the flag down.
    p->EmptySoundDiffusionList();
    EXPECT_TRUE(p->HasSoundDiffusionListBeenModified());
    p->SetSoundDiffusionListModified(false);
    p->EmptySoundDiffusionList();
    EXPECT_FALSE(p->HasSoundDiffusionListBeenModified());

    Buffer b;
    uint8_t iKind = 9;
    uint16_t iFrequency = 0;
    EXPECT_FALSE(p->FlushSoundDiffusionCaptureStream(b, iKind, iFrequency)); // not recording
    // A refused flush leaves the caller's output value as it was.
    EXPECT_EQ(iKind, 9);
}

TEST_F(GamePlayerTest, ScenePreloadingAndSceneChanges)
{
    // The counter travels through the callback's user data pointer, so a plain static function is
    // enough.
    struct Hook { static void Changed( GamePlayer *, void *pData ) { ++*static_cast<int *>(pData); } };
    int nChanges = 0;
    g.pGame->SetPlayerSceneChangedCallback(&Hook::Changed, &nChanges);
    g.pGame->AddReferencedScene(String("A"), Game::kSceneRefRuntime);
    g.pGame->AddReferencedScene(String("B"), Game::kSceneRefRuntime);
    Scene *a = g.pGame->GetReferencedScene(String("A"));
    Scene *b = g.pGame->GetReferencedScene(String("B"));
    Object *pMain = NewObject(Object::kTypeDummy);
    p->SetMainObject(pMain);

    // Entering a scene registers the user there, takes the main object along and reports one
    // change. Setting the scene it is already in reports nothing.
    p->SetScene(a);
    EXPECT_EQ(nChanges, 1);
    EXPECT_EQ(p->GetScene(), a);
    EXPECT_EQ(p->GetSceneID(), a->GetID());
    EXPECT_TRUE(a->ContainsPlayer(0));
    EXPECT_EQ(pMain->GetScene(), a);
    p->SetScene(a);
    EXPECT_EQ(nChanges, 1);

    const Array<String, 0> aNone;
    EXPECT_FALSE(p->StartScenePreloading(a, aNone, 0)); // the current scene
    // The first answer is not checked, only that b became the preloading scene; asking again for
    // the same scene must then answer true.
    p->StartScenePreloading(b, aNone, 0);
    EXPECT_EQ(p->GetPreloadingScene(), b);
    EXPECT_TRUE(p->StartScenePreloading(b, aNone, 0));

    // Entering the scene that was being preloaded ends the preloading.
    p->SetScene(b);
    EXPECT_EQ(p->GetPreloadingScene(), nullptr);
    EXPECT_EQ(pMain->GetScene(), b);
    EXPECT_EQ(nChanges, 2);
    // Leaving for no scene counts as a change too, the third after a and b, and the identifier
    // reads as 0.
    p->SetScene(nullptr);
    EXPECT_EQ(p->GetSceneID(), 0u);
    EXPECT_EQ(nChanges, 3);
    pMain->Release();
}

TEST_F(GamePlayerTest, EnvironmentVariablesCarryTheirStatus)
{
    AIVariable v;
    v.Set(2.0f);
    v.SetStatus(GamePlayer::kVariableSaveRequested);
    AIVariable *pSet = p->SetEnvironmentVariableA(String("lives"), v);
    ASSERT_NE(pSet, nullptr);
    EXPECT_EQ(pSet->GetStatus(), GamePlayer::kVariableSaveRequested);  // copied with the value
    EXPECT_EQ(p->GetEnvironmentVariableStatus(String("lives")), GamePlayer::kVariableSaveRequested);
    EXPECT_EQ(p->GetEnvironmentVariableStatus(String("none")), GamePlayer::kVariableMissing);
    // Setting the status of an unknown name must not create the variable, so the count stays at 1.
    p->SetEnvironmentVariableStatus(String("none"), 0);
    EXPECT_EQ(p->GetEnvironmentVariableCount(), 1u);
    p->SetEnvironmentVariableStatus(String("lives"), 0);
    EXPECT_EQ(p->GetEnvironmentVariableStatus(String("lives")), 0);
    // Adding a name that exists gives back the stored variable itself, the same pointer as before,
    // not a second entry.
    EXPECT_EQ(p->AddEnvironmentVariable(String("lives")), pSet);
    ASSERT_NE(p->AddEnvironmentVariable(String("name")), nullptr);
    p->RemoveEnvironmentVariable(String("lives"));
    EXPECT_EQ(p->GetEnvironmentVariableCount(), 1u);
    p->RemoveAllEnvironmentVariables();
    EXPECT_EQ(p->GetEnvironmentVariableCount(), 0u);
}

// Stands in for the save, load and delete storage alike. The test sets the answer and the pool
// state beforehand, and Call finds them through the user data pointer.
struct Storage
{
    bool    bAnswer     = true;
    bool    bBusy       = false;
    int     iPoolResult = 0;
    std::string sLast;
    static bool Call( GamePlayer *, const String &sName, void *pData )
    {
        Storage &s = *static_cast<Storage *>(pData);
        s.sLast = sName.GetSafeBuffer();
        // The pool state is set during the call and not before it, because an operation asked for
        // while the pool is busy does not start at all.
        FileUtils::bPersistentPoolBusy = s.bBusy;
        FileUtils::iPersistentPoolLastOperationResult = s.iPoolResult;
        return s.bAnswer;
    }
};

TEST_F(GamePlayerTest, EnvironmentOperationsTable)
{
    EXPECT_FALSE(p->SaveEnvironment(false));          // no callback: nothing changes
    EXPECT_EQ(p->GetEnvironmentLastSaveResult(), 0);

    Storage s;
    g.pGame->SetPlayerEnvironmentSaveCallback(&Storage::Call, &s);
    g.pGame->SetPlayerEnvironmentLoadCallback(&Storage::Call, &s);
    g.pGame->SetPlayerEnvironmentDeleteCallback(&Storage::Call, &s);
    // iOp is 0 for save, 1 for load and 2 for delete; iStatus and iLast are what the user must
    // report afterwards.
    struct Case { int iOp; bool bAnswer; bool bBusy; int iPool; bool bResult; uint32_t iStatus; int32_t iLast; };
    // A failure keeps the pool's result when there is one (-5 stays -5) and otherwise becomes -1.
    // A successful load passes a result such as 4 on and turns 0 into 1. The pending row has to
    // come last, since it leaves the pool busy and would block any row after it.
    const Case aCases[] = {
        { 0, true,  false, 0,  true,  0, 1 },
        { 0, true,  false, 7,  true,  0, 1 },           // a save that succeeds is always 1
        { 0, false, false, 0,  false, 0, -1 },
        { 0, false, false, -5, false, 0, -5 },
        { 1, true,  false, 0,  true,  0, 1 },
        { 1, true,  false, 4,  true,  0, 4 },
        { 1, false, false, 0,  false, 0, -1 },
        { 2, true,  false, 0,  true,  0, 1 },
        { 2, false, false, -2, false, 0, -2 },
        { 1, true,  true,  0,  true,  2, 0 },           // pending
    };
    for (const Case &c : aCases)
    {
        s.bAnswer = c.bAnswer;
        s.bBusy = c.bBusy;
        s.iPoolResult = c.iPool;
        const bool b = c.iOp == 0 ? p->SaveEnvironment(true) : c.iOp == 1 ? p->LoadEnvironment(String("Slot")) : p->DeleteEnvironment(String("Gone"));
        EXPECT_EQ(b, c.bResult) << c.iOp << " " << c.iPool;
        EXPECT_EQ(p->GetEnvironmentStatus(), c.iStatus);
        const int32_t iLast = c.iOp == 0 ? p->GetEnvironmentLastSaveResult() : c.iOp == 1 ? p->GetEnvironmentLastLoadResult() : p->GetEnvironmentLastDeleteResult();
        EXPECT_EQ(iLast, c.iLast) << c.iOp << " " << c.iPool;
    }
    EXPECT_EQ(p->GetEnvironmentName(), String("Slot"));

    // While the pool works nothing starts; the pending load completes once it is idle.
    EXPECT_FALSE(p->SaveEnvironment(false));
    // With the pool still busy this update must change nothing. Once the flag is down, the next
    // one takes the pool's result 3 as the result of the load and returns the status to 0.
    p->UpdateEnvironmentStatus();
    EXPECT_EQ(p->GetEnvironmentStatus(), 2u);
    FileUtils::bPersistentPoolBusy = false;
    FileUtils::iPersistentPoolLastOperationResult = 3;
    p->UpdateEnvironmentStatus();
    EXPECT_EQ(p->GetEnvironmentStatus(), 0u);
    EXPECT_EQ(p->GetEnvironmentLastLoadResult(), 3);

    EXPECT_FALSE(p->SaveEnvironmentVariable(String("x")));   // no variable callbacks
    EXPECT_FALSE(p->LoadEnvironmentVariable(String("x")));
}

} // namespace
