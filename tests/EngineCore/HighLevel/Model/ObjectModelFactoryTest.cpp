/*
 * Checks the object model factory on an initialised kernel: models are created, named, looked up,
 * dumped and released. A lookup by name hands out a reference which the caller has to give back,
 * and a model leaves the factory's list when its last reference goes. Log callbacks store the text
 * in global lists so that exact messages can be compared. Every test releases its models before
 * TearDown shuts the kernel down.
 */
#include "EngineCore/HighLevel/Model/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

std::vector<std::string> aLines;
std::vector<std::string> aWarnings;
// Only the text is kept; the category is dropped.
void OnMessage( int, const char *p ) { aLines.push_back(p); }
void OnWarning( int, const char *p ) { aWarnings.push_back(p); }

class ObjectModelFactoryTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    ObjectModelFactory *f = nullptr;
    void SetUp( ) override
    {
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        f = k.GetObjectModelFactory();
        aWarnings.clear();
        // Hooked up after Init, so warnings from the start-up are not collected.
        Log::SetWarningCallback(OnWarning);
    }
    void TearDown( ) override   { Log::SetWarningCallback(nullptr); k.Shutdown(); }
};

} // namespace

TEST_F(ObjectModelFactoryTest, CreatedModelsOwnTheirDefaultObject)
{
    ObjectModel *m = f->CreateObjectModel(Object::kTypeDummy);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->IsReady());
    // The default object already exists and points back to the model, yet the count is 1, so that
    // link is not a counted reference.
    EXPECT_EQ(m->GetRefCount(), 1u);
    ASSERT_NE(m->GetDefaultObject(), nullptr);
    EXPECT_EQ(m->GetDefaultObject()->GetModel(), m);
    EXPECT_EQ(m->GetDefaultObject()->GetID(), 0u);
    EXPECT_EQ(f->GetLoadedObjectModelCount(), 1u);
    EXPECT_EQ(k.GetObjectFactory()->GetPoolCount(), 1u);
    m->Release();                                   // leaves the list, its default object goes back to the pool
    EXPECT_EQ(f->GetLoadedObjectModelCount(), 0u);
    EXPECT_EQ(k.GetObjectFactory()->GetPoolCount(), 0u);
}

TEST_F(ObjectModelFactoryTest, LookupByNameTakesAReference)
{
    ObjectModel *m = f->CreateObjectModel(Object::kTypeDummy);
    m->SetName(String("Hero"));
    EXPECT_TRUE(f->IsObjectModelLoaded(String("Hero")));
    // Names are case-sensitive.
    EXPECT_FALSE(f->IsObjectModelLoaded(String("hero")));
    EXPECT_EQ(f->GetObjectModel(String("Hero")), m);
    EXPECT_EQ(f->GetObjectModel(String("Hero")), m);
    // One reference from the creation and one from each of the two GetObjectModel calls;
    // IsObjectModelLoaded adds none.
    EXPECT_EQ(m->GetRefCount(), 3u);
    m->Release(); m->Release();

    // Nothing loads from files yet.
    EXPECT_EQ(f->GetObjectModel(String("Villain")), nullptr);
    ASSERT_EQ(aWarnings.size(), 1u);
    EXPECT_EQ(aWarnings[0], "Cannot load object model 'Villain'");
    aWarnings.clear();
    EXPECT_EQ(f->GetObjectModel(String()), nullptr);    // empty name: nothing said
    EXPECT_TRUE(aWarnings.empty());
    k.SetWillShutdown();
    EXPECT_EQ(f->GetObjectModel(String("Villain")), nullptr);
    // During shutdown the same failed lookup logs two warnings, with the cancellation first.
    ASSERT_EQ(aWarnings.size(), 2u);
    EXPECT_EQ(aWarnings[0], "Cancelled model loading because engine will shutdown");
    m->Release();
}

TEST_F(ObjectModelFactoryTest, DumpListsTheModels)
{
    ObjectModel *a = f->CreateObjectModel(Object::kTypeDummy);
    ObjectModel *b = f->CreateObjectModel(Object::kTypeDummy);
    b->SetName(String("Pack/Hero"));
    // A second reference makes the two dumped counts differ.
    b->AddRef();
    aLines.clear();
    // Set only around the dump, so that no other message gets into the list.
    Log::SetMessageCallback(OnMessage);
    f->DumpContent();
    Log::SetMessageCallback(nullptr);
    const std::string sLine(60, '=');
    // Models appear in creation order with a three-digit index, and one without a name is shown as
    // 'Unknown'.
    const std::vector<std::string> aExpected = {
        sLine, "Dumping Object Model Factory :", sLine, "    [000] 'Unknown' (ref:1)", "    [001] 'Pack/Hero' (ref:2)", sLine };
    EXPECT_EQ(aLines, aExpected);
    // b is released twice to match its extra AddRef.
    a->Release(); b->Release(); b->Release();
}
