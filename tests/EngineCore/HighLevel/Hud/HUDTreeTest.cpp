/*
 * Exercises the HUD tree through its public calls: creating and destroying elements, actions and
 * timers, tag lookup, focus, the modal stack, reset, validity and z-order sorting. The first
 * fixture needs only a bare tree with log output switched off. The second also initialises the
 * kernel, collects warnings in a global list and turns sibling lists into strings of tags, so that
 * an order can be compared as text. Several tests are tables of lambdas run by one loop, so a new
 * case is usually a new row. Both fixtures build a new tree before every test, and nothing in a
 * tree carries over to the next.
 */
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Hud/HUDAction.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTimer.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXFont.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

class HUDTreeTest : public ::testing::Test
{
protected:
    // The output file is static state shared by the whole test program, so the old value has to be
    // saved before it is replaced by null.
    void SetUp( ) override      { pSaved = Log::pOutputFile; Log::SetOutputFile(nullptr); t = Memory::New<HUDTree>(); }
    // The tree is released while output is still off, and only then is the saved file put back.
    void TearDown( ) override   { t->Release(); Log::SetOutputFile(pSaved); }
    HUDTree *t = nullptr;
    FILE *pSaved = nullptr;
};

TEST_F(HUDTreeTest, ComponentsAreCreatedByTagAndDestroyedWithTheirChildren)
{
    HUDElement *a = t->CreateElement(HUDElement::kComponentTypeContainer, "a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(t->CreateElement(HUDElement::kComponentTypeLabel, "a"), nullptr);     // tag in use
    // A null tag leaves the element untagged, so it can never clash with another one.
    HUDElement *b = t->CreateElement(HUDElement::kComponentTypeLabel, nullptr);
    HUDElement *c = t->CreateElement(HUDElement::kComponentTypeLabel, "c");
    EXPECT_EQ(t->GetElementFromTag("a"), a);
    // Counts a, b and c; the refused second "a" left nothing behind.
    EXPECT_EQ(t->GetTopLevelElementCount(), 3u);
    // Adoption takes b out of the top-level list, so the count goes from 3 to 2, and removal from
    // the parent puts it back.
    ASSERT_TRUE(a->ContainerAddChild(b));
    EXPECT_EQ(b->GetParent(), a);
    EXPECT_EQ(t->GetTopLevelElementCount(), 2u);
    ASSERT_TRUE(a->ContainerRemoveChild(b));
    EXPECT_EQ(t->GetTopLevelElementCount(), 3u);
    // b becomes a child again so that destroying a has to take it along: of three elements only c
    // is left.
    a->ContainerAddChild(b);
    t->DestroyElement(a);
    EXPECT_EQ(t->GetElementCount(), 1u);
    EXPECT_EQ(t->GetElementFromTag("c"), c);
    EXPECT_EQ(t->GetTopLevelElementCount(), 1u);
    t->DestroyElement(a);                                           // not in the tree any more: nothing
    EXPECT_EQ(t->GetElementCount(), 1u);
}

TEST_F(HUDTreeTest, FocusNeedsAVisibleActiveFocusableComponent)
{
    HUDElement *e = t->CreateElement(HUDElement::kComponentTypeLabel, nullptr);
    // Neither flag is set yet, so the request is refused. Visibility needs no call of its own
    // here, as the two setters below are enough to make it succeed.
    EXPECT_FALSE(t->SetFocusedElement(e));
    e->SetActive(true);
    e->SetFocusable(true);
    EXPECT_TRUE(t->SetFocusedElement(e));
    EXPECT_EQ(t->GetFocusedElement(), e);
    // Null is a valid request to clear the focus, which is why it returns true and not false.
    EXPECT_TRUE(t->SetFocusedElement(nullptr));
    EXPECT_EQ(t->GetFocusedElement(), nullptr);
    // Focus is given back first, so that the destruction has a focused element to clear.
    t->SetFocusedElement(e);
    t->DestroyElement(e);
    EXPECT_EQ(t->GetFocusedElement(), nullptr);
}

TEST_F(HUDTreeTest, ComponentDefaultsAndSliderRange)
{
    HUDElement *e = t->CreateElement(HUDElement::kComponentTypeSlider, nullptr);
    EXPECT_TRUE(e->IsVisible());
    EXPECT_EQ(e->GetOpacity(), 255u);
    EXPECT_EQ(e->GetBackgroundColor().GetR8G8B8A8(), 0x444444CCu);
    EXPECT_EQ(e->GetBackgroundImageFilter(), 4u);
    EXPECT_EQ(t->GetDefaultTextShadowColor().GetR8G8B8A8(), 0u);
    EXPECT_EQ(t->GetAnimTime(), 0.0f);
    // The range has to be in place before the values, since each value is clamped to it: 50
    // becomes 10 and -50 becomes -10.
    e->SliderSetRange(-10, 10);
    e->SliderSetValue(50);
    EXPECT_EQ(e->SliderGetValue(), 10);
    e->SliderSetValue(-50);
    EXPECT_EQ(e->SliderGetValue(), -10);
}

TEST_F(HUDTreeTest, ListScrollingGivesTheVisibleRows)
{
    HUDElement *l = t->CreateElement(HUDElement::kComponentTypeList, nullptr);
    EXPECT_EQ(l->ListGetColumnCount(), 1u);
    float f = 1.0f, g = 1.0f;
    // An empty list has no visible row, which is reported as -1 and not as index 0.
    EXPECT_EQ(l->ListGetFirstVisibleItem(&f), -1);
    // Row height is a fraction of the list's own height, so eight rows of 0.25 make content two
    // list heights tall, of which one is in view.
    l->ListSetItemsHeight(0.25f);
    for (int i = 0; i < 8; ++i) l->ListAddItem(String(i));       // H = 2, R = 0.5
    EXPECT_FLOAT_EQ(l->ListGetVScrollRange(), 0.5f);
    EXPECT_EQ(l->ListGetFirstVisibleItem(&f), 0);
    EXPECT_EQ(l->ListGetLastVisibleItem(&g), 4);                    // L = (1 * 0 / 0.5 + 1) / 0.25 = 4
    EXPECT_FLOAT_EQ(g, 1.0f);
    // Scrolled by 1 * 0.0625 / 0.5 = 0.125 list heights, which is half a row. The top edge falls
    // at 0.125 / 0.25 = 0.5, inside row 0, and the bottom edge at 1.125 / 0.25 = 4.5, inside row
    // 4.
    l->ListSetVScrollPos(0.0625f);
    EXPECT_EQ(l->ListGetFirstVisibleItem(&f), 0);
    EXPECT_FLOAT_EQ(f, 0.5f);
    EXPECT_EQ(l->ListGetLastVisibleItem(&g), 4);
    EXPECT_FLOAT_EQ(g, 0.5f);
    l->ListSetVScrollPos(9.0f);                                     // clamped to R
    EXPECT_FLOAT_EQ(l->ListGetVScrollPos(), 0.5f);
    // At the end of the range the formula gives (1 * 0.5 / 0.5 + 1) / 0.25 = 8, one past the last
    // of the eight rows, so the result is held at 7.
    EXPECT_EQ(l->ListGetLastVisibleItem(&g), 7);
    EXPECT_FLOAT_EQ(l->ListGetVScrollBarForegroundMin().y, 0.05f);  // thumb at the bottom of the track
    EXPECT_FLOAT_EQ(l->ListGetVScrollBarForegroundMax().y, 0.5f);
    l->ListSelectItemAt(3, true);
    EXPECT_TRUE(l->ListIsItemSelected(3));
    EXPECT_FALSE(l->ListIsItemSelected(2));
    l->SetType(HUDElement::kComponentTypeLabel);                    // leaving the list kind drops the items
    EXPECT_EQ(l->ListGetItemCount(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Tables, lookups, focus, modal stack, reset, validity and ordering, on an initialised kernel

namespace {

// Global because the log takes a plain function as its callback, which can't reach the fixture.
// SetUp empties it for every test.
std::vector<std::string> aWarnings;
// The category goes in front of the text so that one string comparison checks both, as in "1:Timer
// 0 is referencing ...".
void OnWarning( int iCategory, const char *pText ) { aWarnings.push_back(std::to_string(iCategory) + ":" + pText); }

// Fixture for tests that need the kernel, the exact warnings or the allocation count.
class HUDTreeTablesTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        pSaved = Log::pOutputFile;
        Log::SetOutputFile(nullptr);
        // A failure here leaves SetUp at once with t still null; the test body is then skipped,
        // but TearDown runs all the same.
        ASSERT_TRUE(Kernel::GetInstance()->Init(Kernel::kModeClient));
        Log::SetWarningCallback(OnWarning);
        aWarnings.clear();
        // Taken after the kernel is up and just before the tree is made, so a later return to this
        // number means that the tree gave back everything, itself included.
        iAllocCount = Memory::GetAllocCount();
        t = Memory::New<HUDTree>();
    }
    void TearDown( ) override
    {
        // t is null if the kernel failed to start or if a test released the tree itself. The
        // release has to come before the kernel shuts down.
        if (t) t->Release();
        // Unhooked before the shutdown, so that nothing logged there reaches the list.
        Log::SetWarningCallback(nullptr);
        Kernel::GetInstance()->Shutdown();
        Log::SetOutputFile(pSaved);
    }
    // Creates an element in t and sets its z-order. A failed creation is recorded as a test
    // failure and returned as null, so a caller that goes on to use the result relies on the tag
    // being free.
    HUDElement *Make( const char *pTag, uint8_t iZOrder = 127, uint8_t iType = HUDElement::kComponentTypeContainer )
    {
        HUDElement *e = t->CreateElement(iType, pTag);
        EXPECT_NE(e, nullptr) << (pTag ? pTag : "null");
        // While sorting is enabled this also moves the element within its sibling list. Tests that
        // need a given starting order switch sorting off before they call Make.
        if (e) e->SetZOrder(iZOrder);
        return e;
    }
    // The tags of a sibling list, in order
    std::string Order( ) const
    {
        // Every element walked needs a tag: an untagged one yields null, which must not be
        // appended to a std::string.
        std::string s;
        for (uint32_t i = 0; i < t->GetTopLevelElementCount(); ++i) s += t->GetElementTag(t->GetTopLevelElementAt(i));
        return s;
    }
    // Does for one parent's child list what Order does for the top level, with the same need for
    // tags. A parent without children gives an empty string.
    std::string Children( const HUDElement *p ) const
    {
        std::string s;
        for (uint32_t i = 0; i < p->ContainerGetChildCount(); ++i) s += t->GetElementTag(p->ContainerGetChildAt(i));
        return s;
    }

    HUDTree    *t               = nullptr;
    FILE       *pSaved          = nullptr;
    uint32_t    iAllocCount     = 0;
};

// The three kinds of tree objects behind one interface
struct Kind
{
    const char *pName;
    // Objects travel as void * so that one loop can handle three unrelated types. The casts in the
    // table hold because a row's functions are only handed null or pointers that the same row
    // created.
    std::function<void *( HUDTree *, const char * )> fCreate;
    std::function<void ( HUDTree *, void * )> fDestroy;
    std::function<void *( HUDTree *, const char * )> fFromTag;
    std::function<bool ( HUDTree *, void * )> fValid;
    std::function<uint32_t ( HUDTree * )> fCount;
    std::function<void *( HUDTree *, uint32_t )> fAt;
};

// The names are more than trace labels: the test builds the expected warning from them, so they
// must match the word the tree itself uses, as in "Could not create timer".
const Kind aKinds[] = {
    { "component",
      []( HUDTree *t, const char *p ) -> void * { return t->CreateElement(HUDElement::kComponentTypeLabel, p); },
      []( HUDTree *t, void *p ) { t->DestroyElement(static_cast<HUDElement *>(p)); },
      []( HUDTree *t, const char *p ) -> void * { return t->GetElementFromTag(p); },
      []( HUDTree *t, void *p ) { return t->IsElementValid(static_cast<HUDElement *>(p)); },
      []( HUDTree *t ) { return t->GetElementCount(); },
      []( HUDTree *t, uint32_t i ) -> void * { return t->GetElementAt(i); } },
    { "action",
      []( HUDTree *t, const char *p ) -> void * { return t->CreateAction(p); },
      []( HUDTree *t, void *p ) { t->DestroyAction(static_cast<HUDAction *>(p)); },
      []( HUDTree *t, const char *p ) -> void * { return t->GetActionFromTag(p); },
      []( HUDTree *t, void *p ) { return t->IsActionValid(static_cast<HUDAction *>(p)); },
      []( HUDTree *t ) { return t->GetActionCount(); },
      []( HUDTree *t, uint32_t i ) -> void * { return t->GetActionAt(i); } },
    { "timer",
      []( HUDTree *t, const char *p ) -> void * { return t->CreateTimer(p); },
      []( HUDTree *t, void *p ) { t->DestroyTimer(static_cast<HUDTimer *>(p)); },
      []( HUDTree *t, const char *p ) -> void * { return t->GetTimerFromTag(p); },
      []( HUDTree *t, void *p ) { return t->IsTimerValid(static_cast<HUDTimer *>(p)); },
      []( HUDTree *t ) { return t->GetTimerCount(); },
      []( HUDTree *t, uint32_t i ) -> void * { return t->GetTimerAt(i); } },
};

} // namespace

TEST_F(HUDTreeTablesTest, CreatingAndDestroyingByTag)
{
    // A second tree supplies objects of the right type that do not belong to the tree under test.
    HUDTree *pOther = Memory::New<HUDTree>();
    for (const Kind &k : aKinds)
    {
        SCOPED_TRACE(k.pName);
        // The warnings are compared as a whole list, so those of the previous kind have to go
        // first.
        aWarnings.clear();
        void *a = k.fCreate(t, "a");
        void *pUntagged = k.fCreate(t, nullptr);
        // The empty text is a real tag, unlike null: it can be looked up, and a second use of it
        // is refused.
        void *pEmpty = k.fCreate(t, "");
        ASSERT_TRUE(a && pUntagged && pEmpty);
        EXPECT_EQ(k.fCreate(t, "a"), nullptr);
        EXPECT_EQ(k.fCreate(t, ""), nullptr);
        const std::string sKind = k.pName;
        EXPECT_EQ(aWarnings, (std::vector<std::string>{ "0:Could not create " + sKind + " : tag 'a' already in use",
                                                        "0:Could not create " + sKind + " : tag '' already in use" }));
        // Only the three successful creations count, not the two refused ones.
        EXPECT_EQ(k.fCount(t), 3u);
        EXPECT_EQ(k.fFromTag(t, "a"), a);
        EXPECT_EQ(k.fFromTag(t, ""), pEmpty);
        EXPECT_EQ(k.fFromTag(t, nullptr), pEmpty);                  // a null tag is looked up as the empty one
        EXPECT_EQ(k.fFromTag(t, "b"), nullptr);
        EXPECT_TRUE(k.fValid(t, a) && k.fValid(t, pUntagged) && k.fValid(t, pEmpty));

        // Another tree's object, and one destroyed twice, change nothing
        void *pForeign = k.fCreate(pOther, "a");
        EXPECT_FALSE(k.fValid(t, pForeign));
        // Destroying through the wrong tree must be ignored: the object stays valid in its own
        // tree and the count here stays 3.
        k.fDestroy(t, pForeign);
        EXPECT_TRUE(k.fValid(pOther, pForeign));
        EXPECT_EQ(k.fCount(t), 3u);
        k.fDestroy(t, a);
        EXPECT_FALSE(k.fValid(t, a));
        EXPECT_EQ(k.fFromTag(t, "a"), nullptr);
        k.fDestroy(t, nullptr);
        EXPECT_EQ(k.fCount(t), 2u);
        void *a2 = k.fCreate(t, "a");                               // the tag is free again
        EXPECT_NE(a2, nullptr);
        EXPECT_EQ(k.fFromTag(t, "a"), a2);

        // Address order, and nothing at or past the count
        for (uint32_t i = 0; i + 1 < k.fCount(t); ++i)
            EXPECT_LT(reinterpret_cast<uintptr_t>(k.fAt(t, i)), reinterpret_cast<uintptr_t>(k.fAt(t, i + 1)));
        // With "a" created again the count is back at 3, so the indexes tried are 3, 1003 and the
        // largest 32-bit value.
        for (uint32_t i : { k.fCount(t), k.fCount(t) + 1000, 0xFFFFFFFFu }) EXPECT_EQ(k.fAt(t, i), nullptr) << i;
    }
    pOther->Release();
}

TEST_F(HUDTreeTablesTest, TagsOfComponentsAndActions)
{
    // The three cases to tell apart: a normal tag, no tag at all and an empty tag.
    HUDElement *a = Make("a"), *u = Make(nullptr), *e = Make("");
    ASSERT_NE(t->GetElementTag(a), nullptr);
    EXPECT_STREQ(t->GetElementTag(a), "a");
    EXPECT_EQ(t->GetElementTag(u), nullptr);                        // untagged
    ASSERT_NE(t->GetElementTag(e), nullptr);                        // tagged with the empty text
    EXPECT_STREQ(t->GetElementTag(e), "");
    EXPECT_EQ(t->GetElementTag(nullptr), nullptr);
    HUDAction *x = t->CreateAction("x"), *y = t->CreateAction(nullptr), *z = t->CreateAction("");
    EXPECT_STREQ(t->GetActionTag(x), "x");
    EXPECT_EQ(t->GetActionTag(y), nullptr);
    ASSERT_NE(t->GetActionTag(z), nullptr);
    EXPECT_STREQ(t->GetActionTag(z), "");
    EXPECT_EQ(x->GetTree(), t);
    // A timer may be called "x" although an action already has that tag, because tags are unique
    // only within one kind.
    EXPECT_EQ(t->CreateTimer("x")->GetTree(), t);
    t->DestroyElement(a);
    // A destroyed element is treated like an untagged one and gives null.
    EXPECT_EQ(t->GetElementTag(a), nullptr);
    // Tags differing only in length or bytes are distinct keys
    EXPECT_NE(Make("ab"), nullptr);
    EXPECT_NE(Make("ba"), nullptr);
    EXPECT_NE(Make("abc"), nullptr);
    EXPECT_STREQ(t->GetElementTag(t->GetElementFromTag("ba")), "ba");
    // None of the tags above clashed, "x" on both an action and a timer included, so nothing was
    // logged.
    EXPECT_TRUE(aWarnings.empty());
}

TEST_F(HUDTreeTablesTest, IndexedGettersGiveNullAtOrPastTheCount)
{
    Make("a");
    Make("b");
    t->CreateAction("x");
    t->CreateTimer("y");
    // Index 1 is the last valid one with two top-level elements, which shows that the nulls below
    // begin exactly at the count.
    EXPECT_NE(t->GetTopLevelElementAt(1), nullptr);
    // The offsets in the body line each index up with its own count. For i = 2 they ask for
    // element 2 of two, action and timer 1 of one, and offscreen output 0 of none.
    for (uint32_t i : { 2u, 3u, 0x7FFFFFFFu, 0xFFFFFFFFu })
    {
        EXPECT_EQ(t->GetElementAt(i), nullptr);
        EXPECT_EQ(t->GetTopLevelElementAt(i), nullptr);
        EXPECT_EQ(t->GetActionAt(i - 1), nullptr);
        EXPECT_EQ(t->GetTimerAt(i - 1), nullptr);
        EXPECT_EQ(t->GetOffscreenOutputAt(i - 2), nullptr);
    }
}

TEST_F(HUDTreeTablesTest, DestroyingAComponentTakesItsSubtreeAndLeavesItsParent)
{
    HUDElement *a = Make("a"), *b = Make("b"), *c = Make("c"), *d = Make("d", 127, HUDElement::kComponentTypeLabel);
    // Builds a chain with a on top, b inside it, and c and d inside b, so only a remains at the
    // top level.
    ASSERT_TRUE(a->ContainerAddChild(b));
    ASSERT_TRUE(b->ContainerAddChild(c));
    ASSERT_TRUE(b->ContainerAddChild(d));
    EXPECT_EQ(Order(), "a");
    t->DestroyElement(d);                                           // a child: its parent lets it go
    EXPECT_EQ(Children(b), "c");
    EXPECT_EQ(Order(), "a");
    t->DestroyElement(b);                                           // with its child
    EXPECT_EQ(a->ContainerGetChildCount(), 0u);
    // Of the four elements d went alone and b took c with it, which leaves a.
    EXPECT_EQ(t->GetElementCount(), 1u);
    EXPECT_EQ(t->GetElementFromTag("c"), nullptr);
    EXPECT_EQ(Order(), "a");
    t->DestroyElement(a);
    EXPECT_EQ(t->GetElementCount(), 0u);
    EXPECT_EQ(t->GetTopLevelElementCount(), 0u);
    // Released here and not in TearDown so that the allocation count can be checked; t is then set
    // to null to keep TearDown from releasing it again.
    t->Release();
    t = nullptr;
    EXPECT_EQ(Memory::GetAllocCount(), iAllocCount);
}

TEST_F(HUDTreeTablesTest, Focus)
{
    HUDTree *pOther = Memory::New<HUDTree>();
    // Makes a button that meets every condition for focus, so each row can take away just one of
    // them.
    auto Focusable = []( HUDTree *pTree ) {
        HUDElement *e = pTree->CreateElement(HUDElement::kComponentTypeButton, nullptr);
        e->SetActive(true);
        e->SetFocusable(true);
        return e;
    };
    // bResult is the expected return value. bFocused and bCleared say who holds the focus
    // afterwards: the new element, nobody, or with both false the previous holder.
    struct Row { const char *pName; std::function<HUDElement *( HUDTree *, HUDTree * )> fMake; bool bResult; bool bFocused; bool bCleared; } aRows[] = {
        { "focusable",      [&]( HUDTree *t, HUDTree * ) { return Focusable(t); }, true, true, false },
        { "hidden",         [&]( HUDTree *t, HUDTree * ) { HUDElement *e = Focusable(t); e->SetVisible(false); return e; }, false, false, false },
        { "inactive",       [&]( HUDTree *t, HUDTree * ) { HUDElement *e = Focusable(t); e->SetActive(false); return e; }, false, false, false },
        { "not focusable",  [&]( HUDTree *t, HUDTree * ) { HUDElement *e = Focusable(t); e->SetFocusable(false); return e; }, false, false, false },
        { "null",           []( HUDTree *, HUDTree * ) { return static_cast<HUDElement *>(nullptr); }, true, false, true },
        { "another tree's", [&]( HUDTree *, HUDTree *o ) { return Focusable(o); }, true, false, true },
    };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(r.pName);
        // Each row starts with another element in focus. Without it a refusal, which keeps the old
        // focus, would look the same as a request that clears it.
        HUDElement *pOld = Focusable(t);
        ASSERT_TRUE(t->SetFocusedElement(pOld));
        HUDElement *e = r.fMake(t, pOther);
        EXPECT_EQ(t->SetFocusedElement(e), r.bResult);
        // A "hidden" element returns false and pOld stays focused, whereas "null" and "another
        // tree's" return true and leave no focus at all.
        EXPECT_EQ(t->GetFocusedElement(), r.bFocused ? e : (r.bCleared ? nullptr : pOld));
    }
    // A destroyed focused component leaves the focus empty
    HUDElement *e = Focusable(t);
    ASSERT_TRUE(t->SetFocusedElement(e));
    t->DestroyElement(e);
    EXPECT_EQ(t->GetFocusedElement(), nullptr);
    pOther->Release();
}

TEST_F(HUDTreeTablesTest, ModalStack)
{
    HUDTree *pOther = Memory::New<HUDTree>();
    HUDElement *a = Make("a"), *b = Make("b");
    // Entering puts an element on the stack at most once, and only if it belongs to this tree.
    EXPECT_TRUE(t->EnterModalLoop(a));
    EXPECT_FALSE(t->EnterModalLoop(a));                             // already on the stack
    EXPECT_TRUE(t->EnterModalLoop(b));
    EXPECT_FALSE(t->EnterModalLoop(nullptr));
    EXPECT_FALSE(t->EnterModalLoop(pOther->CreateElement(HUDElement::kComponentTypeContainer, nullptr)));
    EXPECT_TRUE(t->LeaveModalLoop(a));                              // from under the top
    EXPECT_TRUE(t->LeaveModalLoop(a));                              // not on the stack: still true
    EXPECT_TRUE(t->LeaveModalLoop(nullptr));
    // Entering a succeeds again, which proves that the first LeaveModalLoop really took it off the
    // stack although b was above it.
    EXPECT_TRUE(t->EnterModalLoop(a));
    t->DestroyElement(b);                                           // leaves the stack with its destruction
    // If b's entry outlived b, a new element that happened to get the same address would be
    // refused as already on the stack.
    HUDElement *c = Make("c");
    EXPECT_TRUE(t->EnterModalLoop(c));
    pOther->Release();
}

TEST_F(HUDTreeTablesTest, VirtualKeyboardFollowsAFocusedEditAndTheGameOption)
{
    Kernel &k = *Kernel::GetInstance();
    HUDElement *pEdit = t->CreateElement(HUDElement::kComponentTypeEdit, nullptr);
    HUDElement *pButton = t->CreateElement(HUDElement::kComponentTypeButton, nullptr);
    // Both elements are able to take the focus, so the only difference left between them is their
    // type.
    for (HUDElement *e : { pEdit, pButton }) { e->SetActive(true); e->SetFocusable(true); }
    ASSERT_TRUE(t->SetFocusedElement(pEdit));
    EXPECT_FALSE(t->IsVirtualKeyboardNeeded());                     // no game
    // The tree is not handed the game. Three things must hold at once for a true result: a focused
    // edit, an existing game and a non-zero option.
    Game *g = k.pGameFactory->CreateEmptyGame();
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(t->IsVirtualKeyboardNeeded());                     // the option is 0
    g->SetOption(Game::kOptionAutomaticVirtualKeyboard, 1, false);
    EXPECT_TRUE(t->IsVirtualKeyboardNeeded());
    ASSERT_TRUE(t->SetFocusedElement(pButton));
    EXPECT_FALSE(t->IsVirtualKeyboardNeeded());
    t->SetFocusedElement(nullptr);
    EXPECT_FALSE(t->IsVirtualKeyboardNeeded());
    // The game is released while the kernel that made it is still up.
    g->Release();
}

TEST_F(HUDTreeTablesTest, CursorStateIsKeptAsGiven)
{
    EXPECT_EQ(t->GetCursorShape(), HUDTree::kCursorShapeDefault);
    EXPECT_TRUE(t->IsCursorVisible());
    EXPECT_FALSE(t->IsCursorInside());
    // This flag is already set on a new tree, before any call to SetCursorPosition.
    EXPECT_TRUE(t->HasCursorPositionBeenChangedByScript());
    t->SetCursorShape(HUDTree::kCursorShapeIBeam);
    // Forcing a shape leaves the stored one alone: GetCursorShape still reports the I-beam below.
    t->ForceCursorShape(HUDTree::kCursorShapeCross);
    t->SetCursorVisible(false);
    t->SetCursorPosition(Vector2(0.25f, -0.5f));                    // the input device is not initialised: stored only
    EXPECT_EQ(t->GetCursorShape(), HUDTree::kCursorShapeIBeam);
    EXPECT_FALSE(t->IsCursorVisible());
    // Exact comparison is fine here, since 0.25 and -0.5 have exact float representations.
    EXPECT_EQ(t->GetCursorPosition().x, 0.25f);
    EXPECT_EQ(t->GetCursorPosition().y, -0.5f);
}

TEST_F(HUDTreeTablesTest, ResetEmptiesTheTreeAndKeepsCursorViewportPlayerAndSortingFlag)
{
    Kernel &k = *Kernel::GetInstance();
    GFXFont *pFont = static_cast<GFXFont *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeFont));
    ASSERT_NE(pFont, nullptr);
    // Counted after the font is created and before the tree is filled, so that neither the font
    // nor the tree itself upsets the comparison after Reset.
    const uint32_t iBefore = Memory::GetAllocCount();
    GamePlayer *pPlayer = reinterpret_cast<GamePlayer *>(uintptr_t(0x1000));   // a plain link, never followed
    t->SetPlayer(pPlayer);
    t->SetCursorPosition(Vector2(0.5f, 0.5f));
    t->SetCursorVisible(false);
    t->SetCursorShape(HUDTree::kCursorShapeHandPointing);
    t->SetViewport(GFXViewport(0.5f, 0.0f, 0.5f, 1.0f));
    t->EnableSortingByZOrder(false);
    t->SetDefaultFont(pFont);
    // One reference is the test's own and the other is held by the tree.
    EXPECT_EQ(pFont->GetRefCount(), 2u);
    GFXColor oShadow;
    oShadow.SetR8G8B8A8(0x11223344);
    t->SetDefaultTextShadowColor(oShadow);
    HUDElement *a = Make("a"), *b = Make("b", 3);
    a->ContainerAddChild(b);
    HUDElement *c = Make(nullptr, 9, HUDElement::kComponentTypeButton);
    c->SetActive(true);
    c->SetFocusable(true);
    ASSERT_TRUE(t->SetFocusedElement(c));
    t->EnterModalLoop(a);
    HUDAction *x = t->CreateAction("x"), *y = t->CreateAction("y");
    y->CommandWrite_EndMark();
    y->SetPaused(true);
    // Puts the actions through call, pause and stop, so that Reset has to deal with more than idle
    // ones.
    t->CallAction(x);
    t->CallAction(y);
    y->SetPaused(true);
    t->StopAction(x, true);
    t->CreateTimer("z")->SetOnTickAction(x);
    t->SetDefaultOnClickAction(x);
    t->SetDefaultOnClickedAction(y);
    // The event carries a string, so anything kept for it must also be gone when the allocations
    // are counted.
    t->ForwardInputEvent(HUDTree::kEventTypeOnKeyboardKeyDown, 35, 255, String("Model"));

    t->Reset();
    EXPECT_EQ(t->GetElementCount(), 0u);
    EXPECT_EQ(t->GetTopLevelElementCount(), 0u);
    EXPECT_EQ(t->GetActionCount(), 0u);
    EXPECT_EQ(t->GetTimerCount(), 0u);
    EXPECT_FALSE(t->HasActionRunning());
    EXPECT_EQ(t->GetFocusedElement(), nullptr);
    EXPECT_EQ(t->GetDefaultOnClickAction(), nullptr);
    EXPECT_EQ(t->GetDefaultOnClickedAction(), nullptr);
    EXPECT_EQ(t->GetDefaultFont(), nullptr);
    // Reset gave back the tree's reference, going from 2 to 1; the test releases the last one at
    // the end.
    EXPECT_EQ(pFont->GetRefCount(), 1u);
    EXPECT_EQ(t->GetElementFromTag("a"), nullptr);
    EXPECT_EQ(t->GetActionFromTag("x"), nullptr);
    EXPECT_EQ(t->GetAnimTime(), 0.0f);
    EXPECT_EQ(Memory::GetAllocCount(), iBefore);                    // every table and list freed
    // What survives
    EXPECT_EQ(t->GetPlayer(), pPlayer);
    EXPECT_EQ(t->GetCursorPosition().x, 0.5f);
    EXPECT_FALSE(t->IsCursorVisible());
    EXPECT_EQ(t->GetCursorShape(), HUDTree::kCursorShapeHandPointing);
    EXPECT_EQ(t->GetViewport().fX, 0.5f);
    EXPECT_EQ(t->GetViewport().fWidth, 0.5f);
    EXPECT_FALSE(t->IsSortingByZOrderEnabled());
    // The default shadow colour stays, unlike the default font and the default click actions,
    // which are cleared.
    EXPECT_EQ(t->GetDefaultTextShadowColor().GetR8G8B8A8(), 0x11223344u);
    // And the tree works on
    EXPECT_NE(Make("a"), nullptr);
    pFont->Release();
}

TEST_F(HUDTreeTablesTest, CheckValidityReportsDestroyedActionsStillNamed)
{
    HUDElement *pButton = Make("button", 127, HUDElement::kComponentTypeButton);
    HUDElement *pMovie = Make("movie", 127, HUDElement::kComponentTypeMovie);
    HUDAction *x = t->CreateAction("x");
    HUDTimer *pTimer = t->CreateTimer("tick");
    // Two elements without any action, one inside the other, which must not add warnings.
    Make("c")->ContainerAddChild(Make("d"));
    pTimer->SetOnTickAction(x);
    pButton->ButtonSetOnClickAction(x);
    pButton->SetEventHandlerOnGainFocus(x);
    pButton->SetEventHandlerOnKeyUp(x);                             // key handlers are not walked
    pMovie->MovieSetOnStopAction(x);                                // nor is a movie's on-stop action
    // Run once while x still exists, to show that live references are not reported.
    EXPECT_TRUE(t->CheckValidity());
    EXPECT_TRUE(aWarnings.empty());

    t->DestroyAction(x);
    EXPECT_FALSE(t->CheckValidity());
    // The message names the element by its index in the table, which is kept in address order, so
    // the index can't be known beforehand and has to be searched for.
    uint32_t iButton = 0;
    while (t->GetElementAt(iButton) != pButton) ++iButton;
    const std::string sComponent = "1:Component " + std::to_string(iButton) + " is referencing an action that has been destroyed";
    // Timers are reported before elements. The button gives two identical lines, one for its click
    // action and one for its gain-focus handler; the key-up handler and the movie's stop action
    // add none.
    EXPECT_EQ(aWarnings, (std::vector<std::string>{ "1:Timer 0 is referencing an action that has been destroyed", sComponent, sComponent }));
    // Nothing was repaired
    EXPECT_EQ(pTimer->GetOnTickAction(), x);
    // The old pointers are still stored, and the test only compares their addresses with x.
    EXPECT_EQ(pButton->ButtonGetOnClickAction(), x);
    EXPECT_FALSE(t->CallAction(x));                                 // no longer an action of the tree
    t->RunOneFrame(1.0f);                                           // the timer ticks: its stale action is refused
    pTimer->Start();
    t->RunOneFrame(1.0f);
    // Even with the timer started and a frame run, no action has begun.
    EXPECT_FALSE(t->HasActionRunning());
}

TEST_F(HUDTreeTablesTest, Ordering)
{
    // Components a, b, c ... made in that order with sorting off and the given z-orders; then sorting
    // back on, the operation, and the drawing order
    struct Row
    {
        const char *pName;
        // One z-order per element, so the length of the list also sets how many are made; entry 0
        // belongs to tag "a".
        std::vector<uint8_t> aZ;
        // An element that changes its z-order passes only neighbours that are strictly lower or
        // strictly higher and stops at an equal one. That is why raising 1 to 2 in { 1, 2, 2, 3 }
        // moves nothing.
        std::function<void ( HUDTree *, std::vector<HUDElement *> & )> fOp;
        // Expected tags from first to last. In "raised between", a goes from 1 to 5, passes 2 and
        // 4 and stops before 6, giving "bcad".
        const char *pOrder;
    } aRows[] = {
        { "equal z-orders keep the order",  { 5, 5, 5 }, []( HUDTree *t, auto &e ) { t->OnElementZOrderChanged(e[1]); }, "abc" },
        { "raised above all: to the end",   { 1, 2, 3 }, []( HUDTree *, auto &e ) { e[0]->SetZOrder(9); }, "bca" },
        { "lowered below all: to the front",{ 1, 2, 3 }, []( HUDTree *, auto &e ) { e[2]->SetZOrder(0); }, "cab" },
        { "raised to a neighbour's: stops before it", { 1, 2, 2, 3 }, []( HUDTree *, auto &e ) { e[0]->SetZOrder(2); }, "abcd" },
        { "lowered to a neighbour's: stops after it", { 1, 2, 2, 3 }, []( HUDTree *, auto &e ) { e[3]->SetZOrder(2); }, "abcd" },
        { "raised between",                 { 1, 2, 4, 6 }, []( HUDTree *, auto &e ) { e[0]->SetZOrder(5); }, "bcad" },
        { "sorting disabled: no move",      { 1, 2, 3 }, []( HUDTree *t, auto &e ) { t->EnableSortingByZOrder(false); e[0]->SetZOrder(9); }, "abc" },
        { "a full sort keeps equal ones in order", { 3, 1, 3, 1, 2 }, []( HUDTree *t, auto & ) { t->SortElementsByZOrder(false); }, "bdeac" },
        { "a full sort while disabled: nothing", { 3, 1, 2 }, []( HUDTree *t, auto & ) { t->EnableSortingByZOrder(false); t->SortElementsByZOrder(true); }, "abc" },
        { "a new component after lower and equal ones", { 1, 5, 7 }, []( HUDTree *t, auto & ) {
              // The new element first lands at the end with its initial z-order, then drops to 5:
              // it passes c at 7 and stops behind b, which is also 5.
              t->CreateElement(HUDElement::kComponentTypeContainer, "n")->SetZOrder(5); }, "abnc" },
        { "a new component at 127 behind higher ones", { 200, 100, 130 }, []( HUDTree *t, auto & ) {
              // Sorting first gives b, c, a with 100, 130 and 200. An element at 127 then belongs
              // between 100 and 130.
              t->SortElementsByZOrder(false); t->CreateElement(HUDElement::kComponentTypeContainer, "n"); }, "bnca" },
        { "a new component while disabled: at the end", { 200 }, []( HUDTree *t, auto & ) {
              // With sorting on, 127 would be placed before 200; with it off the element is simply
              // appended.
              t->EnableSortingByZOrder(false); t->CreateElement(HUDElement::kComponentTypeContainer, "n"); }, "an" },
        { "a foreign or null component: nothing", { 2, 1 }, []( HUDTree *t, auto & ) { t->OnElementZOrderChanged(nullptr); }, "ab" },
    };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(r.pName);
        // Frees the tags of the previous row. Without this Make("a") would be refused from the
        // second row on.
        t->Reset();
        // Reset keeps the sorting flag, and some rows leave it off, so it is set explicitly. It
        // has to be off here so that Make keeps the order of creation whatever the z-orders are.
        t->EnableSortingByZOrder(false);
        std::vector<HUDElement *> e;
        // The temporary string lives until the end of the statement, long enough for the call. For
        // i = 2 it is "c".
        for (size_t i = 0; i < r.aZ.size(); ++i) e.push_back(Make(std::string(1, char('a' + i)).c_str(), r.aZ[i]));
        // Switching sorting on does not sort by itself: the last row still reads "ab" with
        // z-orders 2 and 1.
        t->EnableSortingByZOrder(true);
        r.fOp(t, e);
        EXPECT_EQ(Order(), r.pOrder);
    }
}

TEST_F(HUDTreeTablesTest, OrderingOfChildLists)
{
    t->EnableSortingByZOrder(false);
    HUDElement *p = Make("p"), *q = Make("q", 127, HUDElement::kComponentTypeList), *l = Make("l", 127, HUDElement::kComponentTypeLabel);
    HUDElement *a = Make("a", 3), *b = Make("b", 1), *c = Make("c", 2), *x = Make("x", 2), *y = Make("y", 1);
    p->ContainerAddChild(a);
    p->ContainerAddChild(b);
    p->ContainerAddChild(q);
    // A list element takes children just as a container does, which gives the test a second level
    // to sort.
    q->ContainerAddChild(x);
    q->ContainerAddChild(y);
    EXPECT_EQ(Children(p), "abq");
    t->EnableSortingByZOrder(true);
    // c drops below p and l, both at 127, and so goes to the front. The children of p stay as they
    // were added, although a at 3 still stands before b at 1.
    c->SetZOrder(0);                                                // top-level p l c: only the top-level list moves
    EXPECT_EQ(Order(), "cpl");
    // Without the recursive flag only p's own list is sorted: b at 1, a at 3, q at 127. Inside q,
    // x at 2 still precedes y at 1.
    t->SortChildElementsByZOrder(p, false);                         // not into q
    EXPECT_EQ(Children(p), "baq");
    EXPECT_EQ(Children(q), "xy");
    t->SortChildElementsByZOrder(l, true);                          // a label has no child list: nothing
    t->SortElementsByZOrder(true);                                  // the top level and every child list
    EXPECT_EQ(Children(q), "yx");
    a->SetZOrder(0);                                                // a child moves within its parent's list
    EXPECT_EQ(Children(p), "abq");
    // Moving a single element does not update its index. a now stands first in p, yet it still
    // reads 1, because the list was b, a, q when the last full sort began.
    EXPECT_EQ(a->GetSortIndex(), 1u);                               // its place before the last sort
}
