#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace Corvane::EngineCore;

class HUDTreeTest : public ::testing::Test
{
protected:
    void SetUp( ) override      { pSaved = Log::pOutputFile; Log::SetOutputFile(nullptr); t = Memory::New<HUDTree>(); }
    void TearDown( ) override   { t->Release(); Log::SetOutputFile(pSaved); }
    HUDTree *t = nullptr;
    FILE *pSaved = nullptr;
};

TEST_F(HUDTreeTest, ComponentsAreCreatedByTagAndDestroyedWithTheirChildren)
{
    HUDElement *a = t->CreateElement(HUDElement::kComponentTypeContainer, "a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(t->CreateElement(HUDElement::kComponentTypeLabel, "a"), nullptr);     // tag in use
    HUDElement *b = t->CreateElement(HUDElement::kComponentTypeLabel, nullptr);
    HUDElement *c = t->CreateElement(HUDElement::kComponentTypeLabel, "c");
    EXPECT_EQ(t->GetElementFromTag("a"), a);
    EXPECT_EQ(t->GetTopLevelElementCount(), 3u);
    ASSERT_TRUE(a->ContainerAddChild(b));
    EXPECT_EQ(b->GetParent(), a);
    EXPECT_EQ(t->GetTopLevelElementCount(), 2u);
    ASSERT_TRUE(a->ContainerRemoveChild(b));
    EXPECT_EQ(t->GetTopLevelElementCount(), 3u);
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
    HUDElement *e = t->CreateElement(HUDElement::kComponentTypeEdit, nullptr);
    EXPECT_FALSE(t->SetFocusedElement(e));
    e->SetActive(true);
    e->SetFocusable(true);
    EXPECT_TRUE(t->SetFocusedElement(e));
    EXPECT_EQ(t->GetFocusedElement(), e);
    EXPECT_TRUE(t->SetFocusedElement(nullptr));
    EXPECT_EQ(t->GetFocusedElement(), nullptr);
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
    EXPECT_EQ(l->ListGetFirstVisibleItem(&f), -1);
    l->ListSetItemsHeight(0.25f);
    for (int i = 0; i < 8; ++i) l->ListAddItem(String(i));       // H = 2, R = 0.5
    EXPECT_FLOAT_EQ(l->ListGetVScrollRange(), 0.5f);
    EXPECT_EQ(l->ListGetFirstVisibleItem(&f), 0);
    EXPECT_EQ(l->ListGetLastVisibleItem(&g), 4);                    // L = (1 * 0 / 0.5 + 1) / 0.25 = 4
    EXPECT_FLOAT_EQ(g, 1.0f);
    l->ListSetVScrollPos(0.0625f);
    EXPECT_EQ(l->ListGetFirstVisibleItem(&f), 0);
    EXPECT_FLOAT_EQ(f, 0.5f);
    EXPECT_EQ(l->ListGetLastVisibleItem(&g), 4);
    EXPECT_FLOAT_EQ(g, 0.5f);
    l->ListSetVScrollPos(9.0f);                                     // clamped to R
    EXPECT_FLOAT_EQ(l->ListGetVScrollPos(), 0.5f);
    EXPECT_EQ(l->ListGetLastVisibleItem(&g), 7);
    EXPECT_FLOAT_EQ(l->ListGetVScrollBarForegroundMin().y, 0.05f);  // thumb at the bottom of the track
    EXPECT_FLOAT_EQ(l->ListGetVScrollBarForegroundMax().y, 0.5f);
    l->ListSelectItemAt(3, true);
    EXPECT_TRUE(l->ListIsItemSelected(3));
    EXPECT_FALSE(l->ListIsItemSelected(2));
    l->SetType(HUDElement::kComponentTypeLabel);                    // leaving the list kind drops the items
    EXPECT_EQ(l->ListGetItemCount(), 0u);
}
