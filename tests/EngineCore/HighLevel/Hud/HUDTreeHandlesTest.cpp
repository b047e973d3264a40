/*
 * Checks that script handles to HUD objects go dead as soon as the object they name is destroyed,
 * by whichever route that happens. The fixture makes a user in a running game and notes how many
 * temporary handles the stack already holds. The test then creates handles in a known order,
 * destroys objects step by step, and after each step compares the survivors with a shorter list.
 * The steps build on each other, so a handle left out of one list must stay out of the later ones.
 */
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Hud/HUDAction.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTemplate.h"
#include "EngineCore/HighLevel/Hud/HUDTimer.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "support/AIGame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// A user's tree in the running game, and script handles to its objects as a call would hold them
class HUDTreeHandlesTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        u = g.pGame->CreatePlayer(1, 0, 0);
        ASSERT_NE(u, nullptr);
        t = u->GetHUDTree();
        ASSERT_NE(t, nullptr);
        // Taken after the player exists, so handles made before this point stay out of the
        // comparisons. Handle numbers are read as base + 1 up to and including the current count.
        iBase = g.pStack->GetTemporaryHandleCount();
    }
    uint32_t Handle( uint8_t iKind, void *p ) { return g.pStack->CreateTemporaryHandle(iKind, p, false); }
    // The handles still naming something, in handle order; the others are dead (kind 0)
    std::vector<uint32_t> Live( ) const
    {
        std::vector<uint32_t> a;
        for (uint32_t i = iBase + 1; i <= g.pStack->GetTemporaryHandleCount(); ++i)
        {
            // A dead handle keeps its slot, so the count does not shrink and later handles keep
            // their numbers. Its pointer is null and the low byte of its kind must be 0; higher
            // bits of the kind are masked off.
            const AIStack::Handle *h = g.pStack->GetTemporaryHandle(i);
            if (h->pPointer) a.push_back(i);
            else EXPECT_EQ(h->iKind & 0xFFu, 0u) << i;
        }
        return a;
    }

    VelmoTest::AIGame g;
    GamePlayer *u = nullptr;
    HUDTree *t = nullptr;
    uint32_t iBase = 0;
};

} // namespace

TEST_F(HUDTreeHandlesTest, HandlesDieWithTheirObjectsOnEveryPath)
{
    typedef AIStack S;
    HUDElement *pBox = t->CreateElement(HUDElement::kComponentTypeContainer, "box");
    HUDElement *pChild = t->CreateElement(HUDElement::kComponentTypeLabel, "child");
    pBox->ContainerAddChild(pChild);
    HUDElement *pList = t->CreateElement(HUDElement::kComponentTypeList, "list");
    HUDElement *pCell = t->CreateElement(HUDElement::kComponentTypeLabel, "cell");
    pList->ListAddItem(String("row"));
    pList->ListSetItemChildAt(0, 0, pCell);
    HUDElement *pKept = t->CreateElement(HUDElement::kComponentTypeLabel, "kept");
    HUDAction *pAction = t->CreateAction("a");
    HUDTimer *pTimer = t->CreateTimer("t");
    // The order of these declarations matters: handles are numbered as they are made, and Live
    // returns them in rising order, so the lists below must name them in this same order.
    const uint32_t hBox = Handle(S::kHandleHUDComponent, pBox), hChild = Handle(S::kHandleHUDComponent, pChild);
    const uint32_t hCell = Handle(S::kHandleHUDComponent, pCell), hKept = Handle(S::kHandleHUDComponent, pKept);
    const uint32_t hAction = Handle(S::kHandleHUDAction, pAction), hTimer = Handle(S::kHandleHUDTimer, pTimer);
    const uint32_t hTree = Handle(S::kHandleUser, u);
    EXPECT_EQ(Live(), (std::vector<uint32_t>{ hBox, hChild, hCell, hKept, hAction, hTimer, hTree }));

    t->DestroyElement(pBox);                                        // and its child
    EXPECT_EQ(Live(), (std::vector<uint32_t>{ hCell, hKept, hAction, hTimer, hTree }));
    pList->ListRemoveItemAt(0);                                     // the row's child goes with it
    EXPECT_EQ(Live(), (std::vector<uint32_t>{ hKept, hAction, hTimer, hTree }));
    t->DestroyAction(pAction);
    t->DestroyTimer(pTimer);
    EXPECT_EQ(Live(), (std::vector<uint32_t>{ hKept, hTree }));

    // A template instance destroyed by its name
    HUDTemplate *p = nullptr;
    ASSERT_TRUE(HUDTemplate::Create(&p));
    p->CreateElement(String("panel"), HUDElement::kComponentTypeContainer);
    p->CreateElement(String("label"), HUDElement::kComponentTypeLabel)->sParentTag = "panel";
    p->CreateAction(String("go"));
    p->CreateTimer(String("tick"));
    ASSERT_TRUE(t->InstanciateTemplate(p, "m"));
    // The second instance shares the first one's template and has a name that starts with the same
    // letter. Destroying "m" must leave "m2.label" alone, so matching on the bare prefix "m" would
    // show up here.
    ASSERT_TRUE(t->InstanciateTemplate(p, "m2"));
    p->Release();
    Handle(S::kHandleHUDComponent, t->GetElementFromTag("m.label"));
    Handle(S::kHandleHUDAction, t->GetActionFromTag("m.go"));
    Handle(S::kHandleHUDTimer, t->GetTimerFromTag("m.tick"));
    const uint32_t hOther = Handle(S::kHandleHUDComponent, t->GetElementFromTag("m2.label"));
    t->DestroyTemplateInstance("m");
    EXPECT_EQ(Live(), (std::vector<uint32_t>{ hKept, hTree, hOther }));

    // The tree's end: reset, then the user destroyed with what it holds
    Handle(S::kHandleHUDAction, t->GetActionFromTag("m2.go"));
    Handle(S::kHandleHUDTimer, t->GetTimerFromTag("m2.tick"));
    t->Reset();
    EXPECT_EQ(Live(), (std::vector<uint32_t>{ hTree }));
    // The tree goes on working after a reset: it takes new elements, and handles to them are live.
    HUDElement *pLast = t->CreateElement(HUDElement::kComponentTypeLabel, "last");
    const uint32_t hLast = Handle(S::kHandleHUDComponent, pLast);
    EXPECT_EQ(Live(), (std::vector<uint32_t>{ hTree, hLast }));
    // From here u and t dangle, so nothing below may use them. Live merely tests the handle's
    // pointer for null and does not follow it, which is why hTree can still be listed.
    g.pGame->DestroyPlayer(u->GetID());                            // the user's own handle is the caller's to forget
    EXPECT_EQ(Live(), (std::vector<uint32_t>{ hTree }));
}
