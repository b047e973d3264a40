// Runtime objects made from a group model: identifiers for the sub-objects, and destruction of the
// hierarchy at once and at the end of the frame, with and without children.
#include "support/AIGame.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Model/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"

#include <gtest/gtest.h>

using namespace Corvane::EngineCore;

namespace {

class GameRuntimeGroupsTest : public ::testing::Test
{
protected:
    VelmoTest::AIGame g;
    ObjectModel *pModel = nullptr;
    ObjectFactory *f = nullptr;
    uint32_t iPoolBefore = 0;

    // The model: a group holding a group (holding one dummy) and a dummy.
    GameRuntimeGroupsTest( )
    {
        Kernel &k = *Kernel::GetInstance();
        f = k.GetObjectFactory();
        pModel = k.GetObjectModelFactory()->CreateObjectModel(Object::kTypeGroup);
        Object *pInner = f->CreateObject(Object::kTypeGroup, 0), *pLeaf = f->CreateObject(Object::kTypeDummy, 0), *pLast = f->CreateObject(Object::kTypeDummy, 0);
        pInner->GetGroupAttributes()->AddSubObject(pLeaf, false);
        pModel->GetDefaultObject()->GetGroupAttributes()->AddSubObject(pInner, false);
        pModel->GetDefaultObject()->GetGroupAttributes()->AddSubObject(pLast, false);
        pInner->Release(); pLeaf->Release(); pLast->Release();
        iPoolBefore = f->GetPoolCount();
    }
    ~GameRuntimeGroupsTest( ) override                              { pModel->Release(); }

    Game       &G               ( )                                 { return *g.pGame; }
    Object     *Make            ( )
    {
        Object *p = G().CreateRuntimeObject(pModel, 0x80000000u);
        EXPECT_NE(p, nullptr);
        return p;
    }
};

} // namespace

TEST_F(GameRuntimeGroupsTest, SubObjectsTakeTheNextIdentifiersInGroupOrder)
{
    Object *p = Make();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetID(), 0x80000008u);
    ASSERT_EQ(p->GetChildCount(), 2u);
    EXPECT_EQ(p->GetChildAt(0)->GetID(), 0x80000009u);
    EXPECT_EQ(p->GetChildAt(0)->GetChildAt(0)->GetID(), 0x8000000Au);
    EXPECT_EQ(p->GetChildAt(1)->GetID(), 0x8000000Bu);
    EXPECT_EQ(G().GetRuntimeObjectCount(), 4u);
    EXPECT_EQ(G().GetNextValidRuntimeObjectID(), 0x8000000Cu);
    for (uint32_t id = 0x80000008u; id <= 0x8000000Bu; ++id) EXPECT_NE(G().GetObjectA(id, 0), nullptr);
}

TEST_F(GameRuntimeGroupsTest, ImmediateDestruction)
{
    // With children: the whole hierarchy leaves the table and goes back to the pool.
    Object *p = Make();
    EXPECT_TRUE(G().DestroyRuntimeObject(p->GetID(), false, true));
    EXPECT_EQ(G().GetRuntimeObjectCount(), 0u);
    EXPECT_EQ(f->GetPoolCount(), iPoolBefore);

    // Without: the group lets its sub-objects go; they stay runtime objects of their own.
    p = Make();
    Object *pInner = p->GetChildAt(0);
    EXPECT_TRUE(G().DestroyRuntimeObject(p->GetID(), false, false));
    EXPECT_EQ(G().GetRuntimeObjectCount(), 3u);
    EXPECT_EQ(G().GetObjectA(p->GetID(), 0), nullptr);
    EXPECT_EQ(pInner->GetParent(), nullptr);
    EXPECT_EQ(pInner->GetRefCount(), 1u);                          // the table's
    EXPECT_EQ(pInner->GetChildCount(), 1u);
}

TEST_F(GameRuntimeGroupsTest, DeferredDestruction)
{
    // With children: every level is queued, the groups let go of their sub-objects and lose their
    // group attributes; the objects stay in the table until the frame ends.
    Object *p = Make();
    Object *pInner = p->GetChildAt(0), *pLeaf = pInner->GetChildAt(0), *pLast = p->GetChildAt(1);
    EXPECT_TRUE(G().DestroyRuntimeObject(p->GetID(), true, true));
    EXPECT_EQ(G().GetRuntimeObjectsToDestroyCount(), 4u);
    EXPECT_EQ(G().GetRuntimeObjectCount(), 4u);
    for (Object *o : { p, pInner, pLeaf, pLast })
    {
        EXPECT_TRUE(o->IsToBeDeleted());
        EXPECT_EQ(o->GetParent(), nullptr);
        EXPECT_EQ(o->GetGroupAttributes(), nullptr);
        EXPECT_EQ(o->GetRefCount(), 1u);                            // the table's
    }
    EXPECT_FALSE(p->IsKindOf(Object::kTypeGroup));
    for (uint32_t id : { 0x80000008u, 0x80000009u, 0x8000000Au, 0x8000000Bu }) EXPECT_TRUE(G().DestroyRuntimeObject(id, false, true));
    EXPECT_EQ(G().GetRuntimeObjectCount(), 0u);
    EXPECT_EQ(f->GetPoolCount(), iPoolBefore);

    // Without children: only the group is queued; its sub-objects are let go and live on.
    p = Make();
    pInner = p->GetChildAt(0);
    EXPECT_TRUE(G().DestroyRuntimeObject(p->GetID(), true, false));
    EXPECT_EQ(G().GetRuntimeObjectsToDestroyCount(), 5u);
    EXPECT_FALSE(pInner->IsToBeDeleted());
    EXPECT_EQ(pInner->GetParent(), nullptr);
    EXPECT_EQ(pInner->GetChildCount(), 1u);
    EXPECT_EQ(p->GetGroupAttributes(), nullptr);
}
