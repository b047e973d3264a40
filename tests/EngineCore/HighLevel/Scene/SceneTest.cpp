#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

std::vector<std::string> aLines;
std::vector<std::string> aWarnings;
void OnMessage( int, const char *p ) { aLines.push_back(p); }
void OnWarning( int, const char *p ) { aWarnings.push_back(p); }

class SceneTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    SceneFactory *f = nullptr;
    ObjectFactory *o = nullptr;
    void SetUp( ) override
    {
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        f = k.GetSceneFactory();
        o = k.GetObjectFactory();
        aWarnings.clear();
        Log::SetWarningCallback(OnWarning);
    }
    void TearDown( ) override
    {
        Log::SetWarningCallback(nullptr);
        EXPECT_EQ(o->GetPoolCount(), 0u);           // every object went back
        k.Shutdown();
    }
};

} // namespace

TEST_F(SceneTest, FactoryGivesOneSceneperNameWithItsCrcAsID)
{
    Scene *a = f->GetScene(String("Level1"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetID(), Crc32::Compute("Level1", 0));
    EXPECT_TRUE(a->IsPersistant());
    EXPECT_FALSE(a->IsLoaded());
    EXPECT_FALSE(a->Load());                        // no scene files yet
    EXPECT_EQ(f->GetScene(String("Level1")), a);
    EXPECT_EQ(a->GetRefCount(), 2u);
    EXPECT_EQ(f->CreatePersistantScene(String("Level1")), nullptr);
    EXPECT_EQ(f->GetScenesCount(), 1u);

    Scene *e = f->GetScene(String());
    EXPECT_EQ(e->GetID(), 0u);

    aLines.clear();
    Log::SetMessageCallback(OnMessage);
    f->DumpContent();
    const std::vector<std::string> aExpected = {
        "========================", "Dumping Scene Factory :", "========================", "Scenes (2) :",
        "    -> 'Level1' (2)", "    -> 'Unknown' (1)", "========================" };
    EXPECT_EQ(aLines, aExpected);

    aLines.clear();
    a->Release(); a->Release();
    Log::SetMessageCallback(nullptr);
    EXPECT_EQ(aLines, std::vector<std::string>{ "Closed Scene 'Level1'" });
    EXPECT_EQ(f->GetScenesCount(), 1u);
    Scene *b = f->GetScene(String("Level1"));       // made anew
    EXPECT_EQ(b->GetRefCount(), 1u);
    b->Release();
    e->Release();
}

TEST_F(SceneTest, ObjectsGetSceneIDsAndRuntimeObjectsKeepTheirs)
{
    Scene *s = f->GetScene(String("S"));
    Object *a = o->CreateObject(Object::kTypeDummy, 0);
    Object *b = o->CreateObject(Object::kTypeDummy, 0);
    Object *r = o->CreateObject(Object::kTypeDummy, 0x80000009u);
    ASSERT_TRUE(s->AddObject(a));
    ASSERT_TRUE(s->AddObject(b));
    ASSERT_TRUE(s->AddObject(r));
    EXPECT_EQ(a->GetID(), 1u);
    EXPECT_EQ(b->GetID(), 2u);
    EXPECT_EQ(r->GetID(), 0x80000009u);
    EXPECT_EQ(a->GetScene(), s);
    EXPECT_EQ(a->GetRefCount(), 2u);                // the scene link holds one
    EXPECT_EQ(s->GetObjectWithID(2), b);
    EXPECT_EQ(s->GetObjectWithID(0x80000009u), r);
    EXPECT_EQ(s->GetObjectWithID(3), nullptr);
    EXPECT_FALSE(s->AddObject(r));                  // ID taken
    a->Release(); b->Release(); r->Release();       // the scene holds them now

    EXPECT_TRUE(s->RemoveObject(b, true));
    EXPECT_EQ(s->GetObjectWithID(2), nullptr);
    EXPECT_FALSE(s->RemoveObject(b, true));         // b went back to the pool: no longer in the scene
    ASSERT_EQ(aWarnings.size(), 1u);
    EXPECT_EQ(aWarnings[0], "Trying to remove an object which is not in the scene (ID:0)");

    s->DeactivateAllObjects();
    EXPECT_FALSE(a->IsActive());
    s->Clear();
    EXPECT_EQ(s->GetObjectCount(), 0u);
    Object *c = o->CreateObject(Object::kTypeDummy, 0);
    s->AddObject(c);
    EXPECT_EQ(c->GetID(), 1u);                      // IDs start again at 1
    c->Release();
    s->Release();
}

TEST_F(SceneTest, CameraAndPlayers)
{
    Scene *s = f->GetScene(String("S"));
    Object *cam = o->CreateObject(Object::kTypeDummy, 0);
    s->SetActiveCamera(cam);
    EXPECT_EQ(cam->GetRefCount(), 2u);
    s->SetActiveCamera(cam);
    EXPECT_EQ(cam->GetRefCount(), 2u);
    s->AddLocalPlayersActiveCamera(cam);
    s->AddLocalPlayersActiveCamera(cam);
    EXPECT_EQ(s->GetLocalPlayersActiveCameras().GetCount(), 2u);
    s->ClearLocalPlayersActiveCameras();
    EXPECT_EQ(s->GetLocalPlayersActiveCameras().GetCount(), 0u);

    s->AddPlayer(7); s->AddPlayer(3); s->AddPlayer(7);
    EXPECT_EQ(s->GetPlayerCount(), 2u);
    EXPECT_EQ(s->GetPlayerIDAt(0), 3u);
    EXPECT_TRUE(s->ContainsPlayer(7));
    s->RemovePlayer(7);
    EXPECT_FALSE(s->ContainsPlayer(7));

    s->Clear();                                     // releases the camera, forgets the players
    EXPECT_EQ(cam->GetRefCount(), 1u);
    EXPECT_EQ(s->GetActiveCamera(), nullptr);
    EXPECT_EQ(s->GetPlayerCount(), 0u);
    cam->Release();
    s->Release();
}
