/*
 * Checks how a HUD tree finds the element under a point, the part of a list or slider that was
 * hit, and the next element to focus in a direction. Each test builds a small layout in a tree of
 * its own, without a game or an input device, and queries it directly. Positions are centres and
 * sizes are full extents, in a space from -1 to 1 with y upwards; a child's values are in its
 * container's own -1 to 1 space. Half of a size therefore gives the reach from the centre, and
 * nested sizes shrink by half the container's size at each level.
 */
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "support/HUDTreeTestAccess.h"

#include <gtest/gtest.h>

#include <string>

using namespace Corvane::EngineCore;

namespace {

class HUDTreeHitTest : public ::testing::Test
{
protected:
    void SetUp( ) override      { t = Memory::New<HUDTree>(); }
    void TearDown( ) override   { t->Release(); }
    // Elements are made in call order, and that order settles equal z-orders and ties of distance,
    // so reordering Make calls in a test can change its results. The default z-order of 127 leaves
    // room above for the values of 200 used below.
    HUDElement *Make( const char *pTag, uint8_t iType, Vector2 vPos, Vector2 vSize, HUDElement *pParent = nullptr, uint8_t iZ = 127 )
    {
        HUDElement *e = t->CreateElement(iType, pTag);
        e->SetPosition(vPos);
        e->SetSize(vSize);
        e->SetZOrder(iZ);
        if (pParent) { EXPECT_TRUE(pParent->ContainerAddChild(e)); }
        return e;
    }
    // Returns "-" when nothing is hit, so a miss can be compared as a string like any tag.
    std::string Pick( Vector2 v ) const
    {
        const HUDElement *e = t->FindUnderCoordElement(v);
        return e ? t->GetElementTag(e) : "-";
    }
    HUDTree *t = nullptr;
};

const uint8_t kLabel = HUDElement::kComponentTypeLabel, kContainer = HUDElement::kComponentTypeContainer;

} // namespace

TEST_F(HUDTreeHitTest, TheHighestZOrderThenTheLastDrawnWins)
{
    EXPECT_EQ(Pick(Vector2(0, 0)), "-");
    Make("a", kLabel, Vector2(0, 0), Vector2(1, 1));
    // a spans x from -0.5 to 0.5 and b from -0.25 to 0.75, so x = 0.1 lies in both and x = -0.4 in
    // a alone.
    Make("b", kLabel, Vector2(0.25f, 0), Vector2(1, 1));
    EXPECT_EQ(Pick(Vector2(0.1f, 0)), "b");                         // equal z-orders: the later one
    EXPECT_EQ(Pick(Vector2(-0.4f, 0)), "a");
    t->GetElementFromTag("a")->SetZOrder(200);
    EXPECT_EQ(Pick(Vector2(0.1f, 0)), "a");
    // Edges are inside; the hidden, the transparent and those the mouse ignores are not candidates
    EXPECT_EQ(Pick(Vector2(0.75f, 0.5f)), "b");
    EXPECT_EQ(Pick(Vector2(0.7500001f, 0.5f)), "-");
    HUDElement *a = t->GetElementFromTag("a");
    // Every pass sets all three properties, which undoes the previous pass: pass 0 hides a, pass 1
    // makes it transparent, pass 2 makes the mouse ignore it. Its z-order of 200 would win
    // otherwise, so getting b shows that a was skipped.
    for (int i = 0; i < 3; ++i)
    {
        a->SetVisible(i != 0);
        a->SetOpacity(i == 1 ? 0 : 255);
        a->SetIgnoredByMouse(i == 2);
        EXPECT_EQ(Pick(Vector2(0.1f, 0)), "b") << i;
    }
}

TEST_F(HUDTreeHitTest, EllipsesAreNotHitInTheirCorners)
{
    HUDElement *e = Make("e", kLabel, Vector2(0, 0), Vector2(1, 1));
    e->SetShapeType(HUDElement::kShapeTypeEllipsoid);
    // With a radius of 0.5 the limit is 0.25: 0.45² + 0.45² = 0.405 is outside although the box
    // contains the point, 0.3² + 0.3² = 0.18 is inside, and (0.5, 0) lies exactly on the edge and
    // counts as a hit.
    EXPECT_EQ(Pick(Vector2(0.45f, 0.45f)), "-");
    EXPECT_EQ(Pick(Vector2(0.3f, 0.3f)), "e");
    EXPECT_EQ(Pick(Vector2(0.5f, 0.0f)), "e");
}

TEST_F(HUDTreeHitTest, ContainersAnswerForChildrenOrForThemselves)
{
    // c covers 0 to 1 on both axes, so x covers 0.5 to 1 of the screen.
    HUDElement *c = Make("c", kContainer, Vector2(0.5f, 0.5f), Vector2(1, 1));
    Make("x", kLabel, Vector2(0.5f, 0.5f), Vector2(1, 1), c);       // the container's top-right quarter
    Make("z", kLabel, Vector2(-0.5f, -0.5f), Vector2(0, 1), c);     // zero wide: never picked
    // The outputs start with values no label would give, which shows whether the call wrote them.
    // A label hit as a child resets them to none and -1.
    HUDTree::SubElement eSub = HUDTree::kSubElementSliderThumb;
    int32_t iParam = 77;
    EXPECT_EQ(t->FindUnderCursorElement(Vector2(0.75f, 0.75f), eSub, iParam), t->GetElementFromTag("x"));
    EXPECT_EQ(eSub, HUDTree::kSubElementNone);
    EXPECT_EQ(iParam, -1);
    eSub = HUDTree::kSubElementSliderThumb;
    iParam = 77;
    // This point is (-0.5, -0.5) in the container's space, exactly the centre of z. A box without
    // width must be refused even though inclusive edges would let the point in. When the container
    // answers for itself, both outputs keep what the caller put there.
    EXPECT_EQ(t->FindUnderCursorElement(Vector2(0.25f, 0.25f), eSub, iParam), c);   // no child there
    EXPECT_EQ(eSub, HUDTree::kSubElementSliderThumb);
    EXPECT_EQ(iParam, 77);
    c->SetVisible(false);
    EXPECT_EQ(Pick(Vector2(0.75f, 0.75f)), "-");
    // Nested containers, and the point in each one's space
    c->SetVisible(true);
    // d is centred on (0.25, 0.75) with a global size of 0.5, and y inside it has a global size of
    // 0.25. A point 0.0625 right of y's centre is half of its half width of 0.125, hence x = 0.5
    // in y's space.
    HUDElement *d = Make("d", kContainer, Vector2(-0.5f, 0.5f), Vector2(1, 1), c);
    HUDElement *y = Make("y", kLabel, Vector2(0, 0), Vector2(1, 1), d);
    EXPECT_EQ(Pick(Vector2(0.25f, 0.75f)), "y");
    float s = 1.0f;
    const Vector2 v = t->FindElementSpaceMousePos(Vector2(0.25f + 0.0625f, 0.75f), y, s);
    EXPECT_NEAR(v.x, 0.5f, 1e-5f);
    EXPECT_NEAR(v.y, 0.0f, 1e-5f);
    uint32_t i = 5, j = 6;
    EXPECT_FALSE(t->FindUnderCursorNavPoint(v, i, j));
    // 5 + 6 = 11: a failed search leaves both indices as they were.
    EXPECT_EQ(i + j, 11u);
}

TEST_F(HUDTreeHitTest, AspectInvariantBoxesFollowTheViewportAndTheirContainers)
{
    HUDElement *a = Make("a", kLabel, Vector2(0, 0), Vector2(1, 1));
    a->SetAspectInvariant(true);
    HUDTreeTestAccess::SetAspect(t, 2.0f);                          // wide: the box narrows to 0.5
    EXPECT_EQ(Pick(Vector2(0.3f, 0)), "-");
    EXPECT_EQ(Pick(Vector2(0.2f, 0)), "a");
    HUDTreeTestAccess::SetAspect(t, 0.5f);                          // tall: it widens to 2
    EXPECT_EQ(Pick(Vector2(0.9f, 0)), "a");
    // Inside a container half as high as wide, the width scales by 0.5 too
    HUDTreeTestAccess::SetAspect(t, 1.0f);
    // b's 1 x 1 becomes 1 wide and 0.5 high on the screen through the container, and the
    // correction then halves the width to 0.5. At x = 0.3 the child is missed and the container
    // itself is hit.
    HUDElement *c = Make("c", kContainer, Vector2(0, 0), Vector2(2, 1), nullptr, 200);
    HUDElement *b = Make("b", kLabel, Vector2(0, 0), Vector2(1, 1), c);
    b->SetAspectInvariant(true);
    EXPECT_EQ(Pick(Vector2(0.2f, 0)), "b");                         // global half width 0.25
    EXPECT_EQ(Pick(Vector2(0.3f, 0)), "c");
}

TEST_F(HUDTreeHitTest, ListPartsAndItems)
{
    HUDElement *l = Make("l", HUDElement::kComponentTypeList, Vector2(0, 0), Vector2(2, 2));
    EXPECT_EQ(t->FindUnderCursorListItem(Vector2(0, 0.9f), l, 1.0f), -1);                   // empty
    for (int i = 0; i < 16; ++i) l->ListAddItem("x");               // H = 2, R = 0.5; thumb from v 0.5 to 0.95
    // Sixteen rows of 0.125 make the content twice the list's height, so half of it is visible.
    // The scroll arrows take 0.05 at each end, and the thumb takes half of the remaining 0.9: from
    // 0.95 down to 0.5. With v = (y + 1) / 2, y = 0.5 gives 0.75, on the thumb, and y = -0.5 gives
    // 0.25, on the bare track.
    l->ListSetItemsHeight(0.125f);
    struct Case { Vector2 v; HUDTree::SubElement e; int32_t iItem; };
    // A row is 0.25 high on the screen: y = 0.74 is 0.26 below the top, hence item 1. The bottom
    // edge would divide to 8 and is held at 7, the last visible row.
    const Case aCases[] = {
        { Vector2(0.0f, 0.9f), HUDTree::kSubElementListItems, 0 },
        { Vector2(-1.0f, -1.0f), HUDTree::kSubElementListItems, 7 },
        { Vector2(0.0f, 0.74f), HUDTree::kSubElementListItems, 1 },
        { Vector2(0.95f, 0.95f), HUDTree::kSubElementListScrollArrowTop, -1 },
        { Vector2(0.95f, -0.95f), HUDTree::kSubElementListScrollArrowBottom, -1 },
        { Vector2(0.95f, 0.5f), HUDTree::kSubElementListScrollThumb, -1 },
        { Vector2(0.95f, -0.5f), HUDTree::kSubElementNone, -1 },
    };
    for (const Case &c : aCases)
    {
        HUDTree::SubElement e = HUDTree::kSubElementSliderThumb;
        int32_t i = 99;
        EXPECT_EQ(t->FindUnderCursorElement(c.v, e, i), l);
        EXPECT_EQ(e, c.e) << c.v.x << " " << c.v.y;
        EXPECT_EQ(i, c.iItem) << c.v.x << " " << c.v.y;
    }
    // Scrolled by half a row; a point below the last visible item of a short list gives -1
    l->ListSetVScrollPos(0.03125f);
    EXPECT_EQ(t->FindUnderCursorListItem(Vector2(0.0f, 0.9f), l, 1.0f), 0);
    EXPECT_EQ(t->FindUnderCursorListItem(Vector2(0.0f, 0.8f), l, 1.0f), 1);
    HUDElement *m = Make("m", HUDElement::kComponentTypeList, Vector2(0, 0), Vector2(2, 2), nullptr, 200);
    m->ListAddItem("x");
    EXPECT_EQ(t->FindUnderCursorListItem(Vector2(0.0f, 0.5f), m, 1.0f), -1);
    // Selection disabled without finger scrolling: the item area reacts to nothing
    m->ListEnableSelection(false);
    EXPECT_EQ(t->FindUnderCursorSubElement(Vector2(0, 0.9f), m, 1.0f), HUDTree::kSubElementNone);
    // A list that cannot be selected from must still take presses on its items when a finger can
    // drag them.
    m->ListEnableFingerScrolling(true);
    EXPECT_EQ(t->FindUnderCursorSubElement(Vector2(0, 0.9f), m, 1.0f), HUDTree::kSubElementListItems);
}

TEST_F(HUDTreeHitTest, SliderThumb)
{
    HUDElement *s = Make("s", HUDElement::kComponentTypeSlider, Vector2(0, 0), Vector2(2, 0.5f));
    s->SliderSetRange(0, 100);
    // k equals 0.5 / 2, height over width. At the middle value the thumb starts at 0.5 x (1 -
    // 0.25) = 0.375, so it reaches from x = -0.25 to 0.25: 0.24 hits and 0.27 misses.
    s->SliderSetValue(50);                                          // k = 0.25: thumb from u 0.375 to 0.625
    EXPECT_EQ(t->FindUnderCursorSubElement(Vector2(0.0f, 0.0f), s, 1.0f), HUDTree::kSubElementSliderThumb);
    EXPECT_EQ(t->FindUnderCursorSubElement(Vector2(0.24f, 0.2f), s, 1.0f), HUDTree::kSubElementSliderThumb);
    EXPECT_EQ(t->FindUnderCursorSubElement(Vector2(0.27f, 0.0f), s, 1.0f), HUDTree::kSubElementNone);
    EXPECT_EQ(t->FindUnderCursorSubElement(Vector2(0.0f, 0.0f), t->CreateElement(kLabel, nullptr), 1.0f), HUDTree::kSubElementNone);
}

TEST_F(HUDTreeHitTest, NextFocusableComponentByDirection)
{
    Make("a", kLabel, Vector2(0.0f, 0.0f), Vector2(0.1f, 0.1f));
    Make("b", kLabel, Vector2(0.0f, 0.5f), Vector2(0.1f, 0.1f));
    Make("c", kLabel, Vector2(0.5f, 0.0f), Vector2(0.1f, 0.1f));
    Make("d", kLabel, Vector2(-0.5f, -0.5f), Vector2(0.1f, 0.1f));
    Make("e", kLabel, Vector2(0.5f, 0.5f), Vector2(0.1f, 0.1f));   // as far from a as c along a diagonal
    HUDElement *a = t->GetElementFromTag("a");
    auto Next = [&]( HUDElement *p, uint8_t d ) { HUDElement *e = t->FindNextFocusableElement(p, d); return std::string(e ? t->GetElementTag(e) : "-"); };
    // Both b and e lie above a; b is 0.5 away and e about 0.71, so the nearer wins. An unknown
    // direction such as 4 finds nothing.
    EXPECT_EQ(Next(a, HUDTree::kDirectionUp), "b");
    EXPECT_EQ(Next(a, HUDTree::kDirectionDown), "d");
    EXPECT_EQ(Next(a, HUDTree::kDirectionRight), "c");
    EXPECT_EQ(Next(a, HUDTree::kDirectionLeft), "d");
    EXPECT_EQ(Next(a, 4), "-");
    // Without a current component: from the direction's corner; a position on the start line is not a candidate
    EXPECT_EQ(Next(nullptr, HUDTree::kDirectionDown), "b");        // nearest to (-1, 1) below y = 1
    EXPECT_EQ(Next(nullptr, HUDTree::kDirectionUp), "c");          // nearest to (1, -1) above y = -1
    // f, b and e share y = 0.5, so none of them counts as above another.
    HUDElement *f = Make("f", kLabel, Vector2(0.2f, 0.5f), Vector2(0.1f, 0.1f));
    EXPECT_EQ(Next(t->GetElementFromTag("b"), HUDTree::kDirectionUp), "-");
    // Ties: the earlier in the list
    f->SetPosition(Vector2(-0.5f, 0.5f));                           // as far from a as d
    EXPECT_EQ(Next(a, HUDTree::kDirectionLeft), "d");
    t->GetElementFromTag("d")->SetVisible(false);
    EXPECT_EQ(Next(a, HUDTree::kDirectionLeft), "f");
}

TEST_F(HUDTreeHitTest, PicksConversionsAndMatchesAllocateNothing)
{
    HUDElement *c = Make("c", kContainer, Vector2(0, 0), Vector2(1, 1));
    HUDElement *l = Make("l", HUDElement::kComponentTypeList, Vector2(0, 0), Vector2(1, 1), c);
    HUDElement *x = Make("x", kLabel, Vector2(0, 0), Vector2(1, 1));
    for (int i = 0; i < 4; ++i) l->ListAddItem("x");
    l->ListSetItemChildAt(2, 0, x);
    HUDElement *y = Make("y", kLabel, Vector2(0.5f, 0.5f), Vector2(0.2f, 0.2f));
    // The counters are read once the layout is complete, so the growth from building it is not
    // counted. The calls below cover a container, a list cell and a root element, and must leave
    // both the number and the size of allocations unchanged.
    const uint32_t iCount = Memory::GetAllocCount(), iSize = Memory::GetAllocSize();
    HUDTree::SubElement e = HUDTree::kSubElementNone;
    int32_t i = -1;
    float s = 1.0f;
    EXPECT_EQ(t->FindUnderCursorElement(Vector2(0.1f, 0.1f), e, i), l);
    t->FindElementSpaceMousePos(Vector2(0.1f, 0.1f), x, s);
    t->FindNextFocusableElement(y, HUDTree::kDirectionLeft);
    x->GlobalToLocal(x->LocalToGlobal(Vector2(0.5f, 0.5f), 1.0f), 1.0f);
    y->MatchElementScreenSpaceCenter(x);
    y->MatchElementScreenSpaceWidth(x);
    EXPECT_EQ(Memory::GetAllocCount(), iCount);
    EXPECT_EQ(Memory::GetAllocSize(), iSize);
}
