/*
 * Checks HUDElement with the Kernel started in client mode: kinds and defaults, setters, reference
 * counts, container membership, and the items, selection and scrolling of lists. The fixture gives
 * each test a new tree, collects log warnings in a shared list, and keeps one reference on each
 * resource it makes, so tests can read ownership from the counts. Elements belong to the tree,
 * which must go before the resources, and those before the Kernel. The final test works outside
 * the fixture, with its own resource factory and a real font file.
 */
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDOutput.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Wave.h"
#include "EngineCore/LowLevel/Graphics/GFXFont.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"
#include "EngineCore/LowLevel/Video/VIDDevice.h"
#include "support/TextureBackend.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

// Reaches the scroll clock, so that a test sets the time between two scroll updates.
namespace Corvane { namespace EngineCore {
struct HUDElementTestAccess
{
    // Returns a reference, so that resetting or backdating it acts on the element's own clock and
    // not on a copy.
    static Timer &ScrollClock( HUDElement *e ) { return e->oScrollClock; }
};
}} // namespace Corvane::EngineCore

namespace {

// The callback is a plain function with no user pointer, so the list has to live outside the
// fixture. An entry is the category, a colon and the text, as in "0:Trying to ...".
std::vector<std::string> aWarnings;
void OnWarning( int iCategory, const char *pText ) { aWarnings.push_back(std::to_string(iCategory) + ":" + pText); }

class HUDElementTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        // The output file is a static of Log and outlives the fixture; TearDown puts the saved one
        // back.
        pSaved = Log::pOutputFile;
        Log::SetOutputFile(nullptr);
        // If this fails, SetUp returns with t still null, and googletest runs TearDown all the
        // same. That is why TearDown tests t before releasing it.
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        // Installed after Init, so start-up messages do not reach the list; the clear below drops
        // what an earlier test left.
        Log::SetWarningCallback(OnWarning);
        aWarnings.clear();
        t = Memory::New<HUDTree>();
    }
    void TearDown( ) override
    {
        // Elements hold references on the resources, so the tree goes first. The resources follow
        // while the factory that made them still exists, and the Kernel shuts down last.
        if (t) t->Release();
        for (Resource *p : aResources) p->Release();
        Log::SetWarningCallback(nullptr);
        k.Shutdown();
        Log::SetOutputFile(pSaved);
    }
    // Uses EXPECT because the ASSERT macros need a function returning void. The tree keeps the
    // element; callers do not release it.
    HUDElement *Make( uint8_t iType, const char *pTag = nullptr )
    {
        HUDElement *e = t->CreateElement(iType, pTag);
        EXPECT_NE(e, nullptr);
        return e;
    }
    // Makes a persistent resource and keeps its reference in aResources until TearDown. An unused
    // resource therefore has a count of 1, and each element field or list cell that holds it adds
    // one.
    template<class T> T *New( Resource::Type e )
    {
        // The number of resources held so far makes the name, R0, R1 and so on, which keeps names
        // distinct within a test.
        const String sName(("R" + std::to_string(aResources.size())).c_str());
        T *p = static_cast<T *>(k.pResourceFactory->CreatePersistantResource(e, sName));
        EXPECT_NE(p, nullptr);
        aResources.push_back(p);
        return p;
    }
    GFXTexture *Texture( )  { return New<GFXTexture>(Resource::kTypeTexture); }
    // Joins the tags of a container's children, or of the top level for null, in stored order.
    // One-letter tags make a whole order comparable as one string, such as "abylx".
    std::string Tags( const HUDElement *p ) const
    {
        std::string s;
        if (p == nullptr) for (uint32_t i = 0; i < t->GetTopLevelElementCount(); ++i) s += Tag(t->GetTopLevelElementAt(i));
        else for (uint32_t i = 0; i < p->ContainerGetChildCount(); ++i) s += Tag(p->ContainerGetChildAt(i));
        return s;
    }
    // An element without a tag shows up as "?" so that it still takes a place in the string.
    std::string Tag( const HUDElement *p ) const { const char *s = t->GetElementTag(p); return s ? s : "?"; }

    // This is the process-wide instance; Init and Shutdown act on the same object in each test.
    Kernel     &k               = *Kernel::GetInstance();
    HUDTree    *t               = nullptr;
    FILE       *pSaved          = nullptr;
    std::vector<Resource *> aResources;
};

using HUDListTest = HUDElementTest;

} // namespace

// ---------------------------------------------------------------------------------------------
// Kinds

TEST_F(HUDElementTest, EachKindStartsWithItsFlagsAndColumns)
{
    struct Case { uint8_t iType; bool bActive, bFocusable; uint32_t iColumns; };
    // Kinds that react to input start active and focusable, a container starts active only, and
    // display kinds start with neither. The list alone begins with a column.
    const Case aCases[] = {
        { HUDElement::kComponentTypeContainer, true, false, 0 }, { HUDElement::kComponentTypeButton, true, true, 0 },
        { HUDElement::kComponentTypeList, true, true, 1 },       { HUDElement::kComponentTypeLabel, false, false, 0 },
        { HUDElement::kComponentTypePicture, false, false, 0 },  { HUDElement::kComponentTypeEdit, true, true, 0 },
        { HUDElement::kComponentTypeMovie, false, false, 0 },    { HUDElement::kComponentTypeProgress, false, false, 0 },
        { HUDElement::kComponentTypeCameraCapture, false, false, 0 }, { HUDElement::kComponentTypeSlider, true, true, 0 },
        { HUDElement::kComponentTypeRenderMap, false, false, 0 }, { HUDElement::kComponentTypePixelMap, false, false, 0 },
        { HUDElement::kComponentTypeCheck, true, true, 0 },
    };
    for (const Case &c : aCases)
    {
        HUDElement *e = Make(c.iType);
        SCOPED_TRACE(int(c.iType));
        EXPECT_EQ(e->GetType(), c.iType);
        EXPECT_TRUE(e->IsVisible());
        EXPECT_EQ(e->IsActive(), c.bActive);
        EXPECT_EQ(e->IsFocusable(), c.bFocusable);
        // The list getters may be called on any kind; one that is not a list answers 0 columns.
        EXPECT_EQ(e->ListGetColumnCount(), c.iColumns);
        if (c.iColumns) { EXPECT_EQ(e->ListGetColumnWidth(0), 1.0f); }
    }
    // The camera picture cannot start here: the view holds no texture user, and leaving keeps it so
    EXPECT_EQ(k.GetVideoDevice()->GetTextureUserCount(), 0u);
    // Takes one element away singly and the rest through Reset, so both ways of leaving are
    // covered.
    t->DestroyElement(t->GetTopLevelElementAt(0));
    t->Reset();
    EXPECT_EQ(k.GetVideoDevice()->GetTextureUserCount(), 0u);
}

TEST_F(HUDElementTest, DefaultsFollowTheFieldTables)
{
    // One list element answers for all families here: the slider's and the edit's defaults are
    // read from it too, since these fields exist whatever the kind.
    HUDElement *e = Make(HUDElement::kComponentTypeList);
    // Compares the whole flag word, so an additional default flag would fail here as well.
    EXPECT_EQ(e->GetFlags(), uint32_t(HUDElement::kFlagVisible | HUDElement::kFlagActive | HUDElement::kFlagFocusable));
    EXPECT_EQ(e->GetZOrder(), 127u);
    EXPECT_EQ(e->GetOpacity(), 255u);
    EXPECT_FLOAT_EQ(e->GetShapeRoundRectangleFactor(), 0.05f);
    // The float nearest to two pi, a full turn.
    EXPECT_FLOAT_EQ(e->GetShapeEllipseMaxAngle(), 6.2831855f);
    EXPECT_EQ(e->GetBackgroundColor().GetR8G8B8A8(), 0x444444CCu);
    EXPECT_EQ(e->GetForegroundColor().GetR8G8B8A8(), 0xFFFFFFFFu);
    EXPECT_EQ(e->GetBorderColor().GetR8G8B8A8(), 0x000000FFu);
    EXPECT_EQ(e->GetBackgroundImageWrapU(), 1u);
    EXPECT_EQ(e->GetBackgroundImageFilter(), 4u);
    EXPECT_EQ(e->SliderGetRangeMax(), 255);
    EXPECT_FLOAT_EQ(e->GetTextHeight(), 0.5f);
    EXPECT_FLOAT_EQ(e->GetTextLetterSpacing(), 0.05f);
    EXPECT_EQ(e->LabelGetTextDisplayRangeMax(), 0xFFFFu);
    EXPECT_EQ(e->EditGetMaxLength(), 1024u);
    EXPECT_EQ(e->EditGetSelectionStart(), 0xFFFFu);
    // The list's own
    EXPECT_FLOAT_EQ(e->ListGetIconsHeight(), 1.0f);
    EXPECT_FLOAT_EQ(e->ListGetItemsHeight(), 0.125f);
    EXPECT_EQ(e->ListGetItemsBackgroundColorOdd().GetR8G8B8A8(), 0x444444CCu);
    EXPECT_EQ(e->ListGetItemsBackgroundColorEven().GetR8G8B8A8(), 0x444444CCu);
    EXPECT_EQ(e->ListGetItemsBackgroundColorSelected().GetR8G8B8A8(), 0x444444FFu);
    EXPECT_EQ(e->ListGetItemsForegroundColorSelected().GetR8G8B8A8(), 0xFFFF00FFu);
    EXPECT_EQ(e->ListGetScrollBarForegroundColor().GetR8G8B8A8(), 0x666666FFu);
    EXPECT_FLOAT_EQ(e->ListGetVScrollBarWidth(), 0.05f);
    EXPECT_EQ(e->ListGetFingerScrollingInertia(), 0.0f);
    EXPECT_EQ(e->ListGetFlags(), 0u);
    for (uint8_t i = 0; i < HUDElement::kWaveCount; ++i) EXPECT_EQ(e->GetWaveMod(i), nullptr);
}

TEST_F(HUDElementTest, KindChangesLeaveTheOldKindAndOnlySetFlags)
{
    HUDElement *e = Make(HUDElement::kComponentTypeList);
    HUDElement *c = Make(HUDElement::kComponentTypeLabel, "c");
    GFXTexture *pIcon = Texture();
    e->ListAddColumn();
    e->ListAddItem("a", pIcon);
    e->ListAddItem("b");
    // Row 1, column 1 exists because ListAddColumn gave the list a second column.
    e->ListSetItemChildAt(1, 1, c);
    e->ListSetVScrollPos(0.5f);
    EXPECT_EQ(pIcon->GetRefCount(), 2u);
    // Leaving the list kind drops the rows and columns, releases the icon's reference and destroys
    // the child held by a cell.
    e->SetType(HUDElement::kComponentTypeLabel);
    EXPECT_EQ(e->ListGetItemCount(), 0u);
    EXPECT_EQ(e->ListGetColumnCount(), 0u);
    EXPECT_EQ(pIcon->GetRefCount(), 1u);
    EXPECT_FALSE(t->IsElementValid(c));                             // the cell's child went with its row
    EXPECT_TRUE(e->IsActive() && e->IsFocusable());                 // never cleared
    e->SetType(HUDElement::kComponentTypeList);
    // The list starts over with a single column; the second one added earlier does not come back.
    EXPECT_EQ(e->ListGetColumnCount(), 1u);
    // A label made a container or a button gains flags; nothing is taken away
    HUDElement *l = Make(HUDElement::kComponentTypeLabel);
    l->SetType(HUDElement::kComponentTypeContainer);
    EXPECT_TRUE(l->IsActive());
    EXPECT_FALSE(l->IsFocusable());
    l->SetType(HUDElement::kComponentTypeButton);
    EXPECT_TRUE(l->IsFocusable());
    // Flags depend on the kinds an element has been through: a picture made directly is neither
    // active nor focusable, while this one is both.
    l->SetType(HUDElement::kComponentTypePicture);
    EXPECT_TRUE(l->IsActive() && l->IsFocusable());
}

// ---------------------------------------------------------------------------------------------
// Setters

TEST_F(HUDElementTest, FocusIsClearedByOpacityZeroHidingDeactivatingOrAZeroSize)
{
    struct Case { const char *pName; std::function<void ( HUDElement * )> f; bool bCleared; };
    // Opacity must be exactly 0 to lose the focus, 1 keeps it. A size counts as zero only if both
    // sides are 0, so 0 by 5 keeps the focus.
    const Case aCases[] = {
        { "opacity 0", []( HUDElement *e ) { e->SetOpacity(0); }, true },
        { "opacity 1", []( HUDElement *e ) { e->SetOpacity(1); }, false },
        { "hidden", []( HUDElement *e ) { e->SetVisible(false); }, true },
        { "shown", []( HUDElement *e ) { e->SetVisible(true); }, false },
        { "inactive", []( HUDElement *e ) { e->SetActive(false); }, true },
        { "size 0 0", []( HUDElement *e ) { e->SetSize(Vector2(0.0f, 0.0f)); }, true },
        { "size 0 5", []( HUDElement *e ) { e->SetSize(Vector2(0.0f, 5.0f)); }, false },
    };
    for (const Case &c : aCases)
    {
        // Each row needs a new pair, since the operation leaves its elements hidden, inactive or
        // without size.
        HUDElement *e = Make(HUDElement::kComponentTypeButton), *o = Make(HUDElement::kComponentTypeButton);
        // Both start with a real size, so that the row "size 0 0" is a change.
        e->SetSize(Vector2(1.0f, 1.0f));
        o->SetSize(Vector2(1.0f, 1.0f));
        ASSERT_TRUE(t->SetFocusedElement(e));
        c.f(o);                                                     // another component: the focus stays
        EXPECT_EQ(t->GetFocusedElement(), e) << c.pName;
        c.f(e);
        EXPECT_EQ(t->GetFocusedElement(), c.bCleared ? nullptr : e) << c.pName;
    }
}

// The cache is a vertex buffer whose usable count shows its state: 16 means kept, 0 means emptied.
// Each setter runs twice with the same value; the first call must empty the cache and the second
// must leave it alone.
TEST_F(HUDElementTest, TextStyleSettersEmptyTheCacheOnlyOnAChange)
{
    GFXVertexBuffer *pCache = nullptr;
    ASSERT_TRUE(GFXVertexBuffer::Create(GFXVertexBuffer::kVertexFormatC, GFXVertexBuffer::kUsageStatic, 0, 16, &pCache));
    HUDElement *e = Make(HUDElement::kComponentTypeLabel);
    e->SetTextVBCache(pCache);
    struct Case { const char *pName; std::function<void ( HUDElement * )> f; };
    // The rows build on each other, as they share one element. Each value has to differ from what
    // is stored at that point: "abcd" follows "abc", and 0.2 replaces the default letter spacing
    // of 0.05.
    const Case aCases[] = {
        { "text", []( HUDElement *e ) { e->LabelSetText("abc"); } },
        { "button text", []( HUDElement *e ) { e->ButtonSetText("abcd"); } },
        { "check encoding", []( HUDElement *e ) { e->CheckSetTextEncoding(1); } },
        { "height", []( HUDElement *e ) { e->LabelSetTextHeight(0.25f); } },
        { "letter spacing", []( HUDElement *e ) { e->ButtonSetTextLetterSpacing(0.2f); } },
        { "line spacing", []( HUDElement *e ) { e->CheckSetTextLineSpacing(0.2f); } },
        { "horizontal", []( HUDElement *e ) { e->EditSetTextHorizontalAlignment(2); } },
        { "vertical", []( HUDElement *e ) { e->LabelSetTextVerticalAlignment(4); } },
        { "case", []( HUDElement *e ) { e->LabelSetTextCase(1); } },
        { "direction", []( HUDElement *e ) { e->EditSetTextDirection(1); } },
        { "range min", []( HUDElement *e ) { e->LabelSetTextDisplayRangeMin(3); } },
        { "range max", []( HUDElement *e ) { e->LabelSetTextDisplayRangeMax(9); } },
        { "size", []( HUDElement *e ) { e->SetSize(Vector2(0.5f, 0.25f)); } },
        { "aspect invariant", []( HUDElement *e ) { e->SetAspectInvariant(true); } },
    };
    for (const Case &c : aCases)
    {
        pCache->SetUsableVertexCount(16);
        c.f(e);
        EXPECT_EQ(pCache->GetUsableVertexCount(), 0u) << c.pName << " changed";
        // Filled again, so that the second call has something it could wrongly empty.
        pCache->SetUsableVertexCount(16);
        c.f(e);
        EXPECT_EQ(pCache->GetUsableVertexCount(), 16u) << c.pName << " unchanged";
    }
    // The list's text fields are plain stores
    pCache->SetUsableVertexCount(16);
    // Both calls do change the stored value, the height from 0.25 to 0.75 and the case from 1 to
    // 0, yet the count stays 16. The label and button getters then read the new values back.
    e->ListSetTextHeight(0.75f);
    e->ListSetTextCase(0);
    EXPECT_EQ(e->LabelGetTextHeight(), 0.75f);
    EXPECT_EQ(e->ButtonGetTextCase(), 0u);
    EXPECT_EQ(pCache->GetUsableVertexCount(), 16u);
    // The families share one set of fields
    EXPECT_EQ(e->CheckGetText(), String("abcd"));
    EXPECT_EQ(e->EditGetTextHorizontalAlignment(), 2u);
    EXPECT_EQ(e->ButtonGetTextDirection(), 1u);
    // The element lets go of the buffer before the test gives back its own reference.
    e->SetTextVBCache(nullptr);
    pCache->Release();
}

TEST_F(HUDElementTest, RotationIsReducedBelowOneTurnWithItsSign)
{
    struct Case { float f, fStored; };
    // Whole turns are taken off towards zero: 7 - 6.2831853 leaves 0.7168147, and 20 minus three
    // turns leaves 1.1504426. Values already within one turn stay as they are, and exactly one
    // turn becomes 0.
    const Case aCases[] = { { 7.0f, 0.7168147f }, { -7.0f, -0.7168147f }, { 6.0f, 6.0f }, { -6.0f, -6.0f },
                            { 6.2831855f, 0.0f }, { 20.0f, 1.1504426f }, { 0.0f, 0.0f } };
    HUDElement *e = Make(HUDElement::kComponentTypePicture);
    for (const Case &c : aCases)
    {
        e->SetRotation(c.f);
        EXPECT_NEAR(e->GetRotation(), c.fStored, 1e-6f) << c.f;
        // Also tells the two zeros apart: one positive turn must give +0, which a plain comparison
        // would not show.
        EXPECT_EQ(std::signbit(e->GetRotation()), std::signbit(c.f)) << c.f;
    }
}

TEST_F(HUDElementTest, SliderValueIsClampedMaximumFirst)
{
    struct Case { int16_t iMin, iMax, iValue, iStored; };
    // The order of the two limits shows only when the range is inverted. For 10 to 5, the value 7
    // is first cut to 5 by the maximum, then raised to 10 by the minimum; any value ends at 10.
    const Case aCases[] = { { 0, 255, 300, 255 }, { 0, 255, -3, 0 }, { 0, 255, 17, 17 }, { -10, 10, 10, 10 },
                            { 10, 5, 7, 10 }, { 10, 5, 100, 10 }, { 10, 5, -100, 10 }, { 4, 4, 9, 4 } };
    HUDElement *e = Make(HUDElement::kComponentTypeSlider);
    for (const Case &c : aCases)
    {
        // The range has to be set before the value, because only SliderSetValue applies the
        // limits.
        e->SliderSetRange(c.iMin, c.iMax);
        e->SliderSetValue(c.iValue);
        EXPECT_EQ(e->SliderGetValue(), c.iStored) << c.iMin << " " << c.iMax << " " << c.iValue;
    }
    // Setting the range keeps the value, even outside it
    e->SliderSetRange(0, 100);
    e->SliderSetValue(80);
    e->SliderSetRange(0, 50);
    EXPECT_EQ(e->SliderGetValue(), 80);
}

// One bit of the kind flags, value 2, has a different meaning for each family. Setting it through
// one name turns it on under all the others, and clearing it as clipping also unchecks the box.
TEST_F(HUDElementTest, KindFlagBitOneIsSharedByClippingCheckingAndSecureMode)
{
    HUDElement *e = Make(HUDElement::kComponentTypeCheck);
    e->CheckSetChecked(true);
    EXPECT_TRUE(e->ContainerGetClipChildren());
    EXPECT_TRUE(e->EditIsSecure());
    EXPECT_TRUE(e->ListIsSingleSelectionEnabled());
    EXPECT_EQ(e->ListGetFlags(), 2u);
    e->ContainerSetClipChildren(false);
    EXPECT_FALSE(e->CheckIsChecked());
}

// ---------------------------------------------------------------------------------------------
// Counted references and waves

TEST_F(HUDElementTest, CountedReferencesFollowTheRule)
{
    HUDElement *e = Make(HUDElement::kComponentTypePicture);
    GFXTexture *a = Texture(), *b = Texture();
    // A count of 2 is the test's own reference plus the element's. Setting the same texture again
    // must not add a third or drop the only one held.
    e->PictureSetImage(a);
    e->PictureSetImage(a);
    EXPECT_EQ(a->GetRefCount(), 2u);                                // the same twice: one reference
    // Label icon, button icon, picture image and slider thumb are one field, so this call replaces
    // a and releases it.
    e->LabelSetIcon(b);                                             // the same field under another name
    EXPECT_EQ(a->GetRefCount(), 1u);
    EXPECT_EQ(b->GetRefCount(), 2u);
    EXPECT_EQ(e->SliderGetThumbImage(), b);
    e->ButtonSetIcon(nullptr);
    EXPECT_EQ(b->GetRefCount(), 1u);
    EXPECT_EQ(e->PictureGetImage(), nullptr);
}

TEST_F(HUDElementTest, DestroyingAComponentGivesBackEveryReferenceAndAllocation)
{
    GFXTexture *x = Texture();
    GFXFont *f = New<GFXFont>(Resource::kTypeFont);
    MOVMovie *m = nullptr;
    ASSERT_TRUE(MOVMovie::Create(&m));
    aResources.push_back(m);
    GFXRenderMap *r = New<GFXRenderMap>(Resource::kTypeRenderMap);
    GFXPixelMap *p = New<GFXPixelMap>(Resource::kTypePixelMap);
    // Taken after the resources exist and before the first element, so the later comparison covers
    // exactly what the elements and the tree allocate.
    const uint32_t iCount = Memory::GetAllocCount(), iSize = Memory::GetAllocSize();
    HUDElement *e = Make(HUDElement::kComponentTypeList, "list");
    e->SetBackgroundImage(x);
    e->LabelSetIcon(x);
    e->CheckSetUncheckedIcon(x);
    e->ListSetItemsBackgroundImage(x);
    e->ListSetItemsBackgroundImageSelected(x);
    e->ListSetScrollBarArrowTopImage(x);
    e->ListSetScrollBarArrowBottomImage(x);
    e->ListSetScrollBarBackgroundTopImage(x);
    e->ListSetScrollBarBackgroundMiddleImage(x);
    e->ListSetScrollBarBackgroundBottomImage(x);
    e->ListSetScrollBarForegroundTopImage(x);
    e->ListSetScrollBarForegroundMiddleImage(x);
    e->ListSetScrollBarForegroundBottomImage(x);
    e->ListSetTextFont(f);
    e->MovieSetClip(m);
    e->RenderMapSetRenderMap(r);
    e->PixelMapSetPixelMap(p);
    e->LabelSetText("a text");
    for (uint8_t i = 0; i < HUDElement::kWaveCount; ++i) e->SetWaveMod(i, 1, 1.0f, 2.0f, 3.0f, 4.0f);
    for (int i = 0; i < 20; ++i) e->ListAddItem(String(i), x);
    // Column 40 lies far beyond the list's single column; the row grows to reach it and the growth
    // must be given back too.
    e->ListSetItemIconAt(3, 40, x);
    e->ListSetItemChildAt(4, 0, Make(HUDElement::kComponentTypeLabel, "cell"));
    HUDElement *c = Make(HUDElement::kComponentTypeContainer, "inner");
    // A list also takes ordinary children that sit in no cell; both sorts have to go with it.
    e->ContainerAddChild(c);
    c->ContainerAddChild(Make(HUDElement::kComponentTypeButton, "deep"));
    // The test's own reference, 13 image fields, 20 item icons and the icon in column 40 make 35.
    EXPECT_EQ(x->GetRefCount(), 35u);
    EXPECT_EQ(f->GetRefCount(), 2u);
    // The list, the child in its cell, the inner container and the button inside that.
    EXPECT_EQ(t->GetElementCount(), 4u);
    // One call has to take the whole nest, including "deep", which is two levels down.
    t->DestroyElement(e);
    EXPECT_EQ(t->GetElementCount(), 0u);
    EXPECT_EQ(t->GetTopLevelElementCount(), 0u);
    for (Resource *q : aResources) EXPECT_EQ(q->GetRefCount(), 1u);
    t->Reset();                                                     // the tree's own lists let go of their storage
    EXPECT_EQ(Memory::GetAllocCount(), iCount);
    EXPECT_EQ(Memory::GetAllocSize(), iSize);
}

// A wave is allocated the first time it is set and reused after that. All waves go with the
// element, so the allocation count shows when each one is made and released.
TEST_F(HUDElementTest, WavesAreMadeZeroedOnFirstSetAndCounted)
{
    HUDElement *e = Make(HUDElement::kComponentTypeLabel);
    const uint32_t iCount = Memory::GetAllocCount();
    e->SetSizeWaveMod(2, 0.5f, 0.25f, 0.125f, 3.0f);
    EXPECT_EQ(Memory::GetAllocCount(), iCount + 1);
    e->SetSizeWaveMod(1, 1.5f, 0.0f, 0.0f, 1.0f);                   // the same wave again
    EXPECT_EQ(Memory::GetAllocCount(), iCount + 1);
    ASSERT_NE(e->GetSizeWaveMod(), nullptr);
    // The second call passed shape 1 and base 1.5, so the existing wave was overwritten in place.
    EXPECT_EQ(e->GetSizeWaveMod()->GetShapeType(), Wave::kShapeTypeSinus);
    EXPECT_EQ(e->GetSizeWaveMod()->GetBase(), 1.5f);
    EXPECT_EQ(e->GetOpacityWaveMod(), nullptr);
    // Even an all-zero setting creates a wave. These four and the size wave make the five
    // allocations expected below.
    e->SetOpacityWaveMod(0, 0.0f, 0.0f, 0.0f, 0.0f);
    e->SetBackgroundLuminanceWaveMod(0, 0.0f, 0.0f, 0.0f, 0.0f);
    e->SetForegroundLuminanceWaveMod(0, 0.0f, 0.0f, 0.0f, 0.0f);
    e->SetBorderLuminanceWaveMod(0, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(Memory::GetAllocCount(), iCount + 5);
    EXPECT_NE(e->GetBorderLuminanceWaveMod(), nullptr);
    t->DestroyElement(e);
    // The starting count already included the element, so losing the five waves and the element
    // ends one below it.
    EXPECT_EQ(Memory::GetAllocCount(), iCount - 1);                 // the component went too
}

// ---------------------------------------------------------------------------------------------
// Containers

TEST_F(HUDElementTest, ChildrenJoinAndLeaveContainersInTheirZOrderPlace)
{
    HUDElement *a = Make(HUDElement::kComponentTypeContainer, "a"), *b = Make(HUDElement::kComponentTypeContainer, "b");
    HUDElement *x = Make(HUDElement::kComponentTypeLabel, "x"), *y = Make(HUDElement::kComponentTypeLabel, "y");
    HUDElement *l = Make(HUDElement::kComponentTypeLabel, "l");
    // Moves x behind the others, which keep the default z-order of 127. Elements of equal z-order
    // stay in the order they were made, giving "abylx".
    x->SetZOrder(200);
    EXPECT_EQ(Tags(nullptr), "abylx");
    // On a label: a warning, the child stays where it was
    EXPECT_FALSE(l->ContainerAddChild(y));
    EXPECT_FALSE(l->ContainerRemoveChild(y));
    EXPECT_EQ(aWarnings, (std::vector<std::string>{ "0:Trying to add a child to an element that is not a container",
                                                    "0:Trying to remove a child from an element that is not a container" }));
    EXPECT_EQ(y->GetParent(), nullptr);
    // Twice into one container: once
    EXPECT_TRUE(a->ContainerAddChild(x));
    EXPECT_TRUE(a->ContainerAddChild(y));
    // Adding a child that is already there succeeds without a second entry.
    EXPECT_TRUE(a->ContainerAddChild(x));
    // x was added first, but its z-order of 200 places it after y.
    EXPECT_EQ(Tags(a), "yx");                                       // by z-order among the children
    EXPECT_EQ(Tags(nullptr), "abl");
    // Moved to another container: it leaves the first
    EXPECT_TRUE(b->ContainerAddChild(x));
    EXPECT_EQ(x->GetParent(), b);
    EXPECT_EQ(Tags(a), "y");
    EXPECT_EQ(Tags(b), "x");
    // Removed: back to the top level, placed by its z-order
    EXPECT_TRUE(b->ContainerRemoveChild(x));
    // The first call already detached x, so there is nothing left to remove.
    EXPECT_FALSE(b->ContainerRemoveChild(x));
    EXPECT_EQ(x->GetParent(), nullptr);
    EXPECT_EQ(Tags(nullptr), "ablx");
    EXPECT_TRUE(a->ContainerRemoveChild(y));
    // y comes back after the others with z-order 127 and before x with 200; it does not return to
    // its old place in front of l.
    EXPECT_EQ(Tags(nullptr), "ablyx");
    // Indexed access past the count
    EXPECT_EQ(a->ContainerGetChildAt(0), nullptr);
    EXPECT_EQ(b->ContainerGetChildAt(0xFFFFFFFFu), nullptr);
}

TEST_F(HUDElementTest, AComponentCannotBecomeItsOwnDescendant)
{
    HUDElement *a = Make(HUDElement::kComponentTypeContainer, "a"), *b = Make(HUDElement::kComponentTypeList, "b");
    HUDElement *c = Make(HUDElement::kComponentTypeContainer, "c");
    ASSERT_TRUE(a->ContainerAddChild(b));
    ASSERT_TRUE(b->ContainerAddChild(c));
    // The setup may have logged something; from here on, the four refused calls must account for
    // all entries.
    aWarnings.clear();
    // The check covers the element itself and its whole chain of parents: a is refused by c, two
    // levels below it. A cycle would cut the group off from the top level.
    EXPECT_FALSE(a->ContainerAddChild(a));
    EXPECT_FALSE(c->ContainerAddChild(a));
    EXPECT_FALSE(c->ContainerAddChild(b));
    EXPECT_FALSE(b->ContainerAddChild(a));
    EXPECT_EQ(aWarnings.size(), 4u);
    EXPECT_EQ(aWarnings[0], "0:Trying to add an element as a child of itself or of one of its children");
    // Unchanged: a holds b holds c, a alone at the top level
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(b->GetParent(), a);
    EXPECT_EQ(c->GetParent(), b);
    EXPECT_EQ(Tags(nullptr), "a");
    EXPECT_EQ(Tags(a), "b");
    EXPECT_EQ(Tags(b), "c");
    // Another tree's component and null are refused too
    HUDTree *pOther = Memory::New<HUDTree>();
    HUDElement *o = pOther->CreateElement(HUDElement::kComponentTypeLabel, nullptr);
    EXPECT_FALSE(a->ContainerAddChild(o));
    EXPECT_FALSE(a->ContainerAddChild(nullptr));
    EXPECT_EQ(o->GetParent(), nullptr);
    // Releasing the second tree takes its label along; the refusal must have left that ownership
    // untouched.
    pOther->Release();
    t->DestroyElement(a);
    EXPECT_EQ(t->GetElementCount(), 0u);
}

TEST_F(HUDElementTest, AChildLeavesItsOffscreenOutput)
{
    // Outputs are found by resource name, so this one gets a fixed name instead of the numbered
    // one that New gives.
    GFXRenderMap *m = static_cast<GFXRenderMap *>(k.pResourceFactory->CreatePersistantResource(Resource::kTypeRenderMap, String("Target")));
    ASSERT_NE(m, nullptr);
    // Hands the reference to TearDown, like those made by New.
    aResources.push_back(m);
    HUDElement *a = Make(HUDElement::kComponentTypeContainer, "a"), *x = Make(HUDElement::kComponentTypeLabel, "x");
    HUDElement *y = Make(HUDElement::kComponentTypeLabel, "y");
    ASSERT_TRUE(t->SetElementOffscreenOutput(x, "Target"));
    // Both labels share the output, so it still exists for the check after x has left, and goes
    // only when y follows.
    ASSERT_TRUE(t->SetElementOffscreenOutput(y, "Target"));
    ASSERT_TRUE(a->ContainerAddChild(x));
    HUDOutput *o = t->GetOffscreenOutput("Target");
    ASSERT_NE(o, nullptr);
    EXPECT_FALSE(o->Contains(x));                                   // drawn once, with its parent
    // y is not listed: while it is assigned to the offscreen output it is not among the top-level
    // elements.
    EXPECT_EQ(Tags(nullptr), "a");
    ASSERT_TRUE(a->ContainerAddChild(y));
    EXPECT_EQ(t->GetOffscreenOutputCount(), 0u);                    // the emptied output went
}

// ---------------------------------------------------------------------------------------------
// Lists: items and cells

TEST_F(HUDListTest, ItemsHoldTextsIconsAndChildrenPerColumn)
{
    HUDElement *e = Make(HUDElement::kComponentTypeList);
    GFXTexture *i1 = Texture(), *i2 = Texture();
    // The result is the index of the new row, counted from 0.
    EXPECT_EQ(e->ListAddItem("a", i1), 0u);
    EXPECT_EQ(e->ListAddItem(""), 1u);
    EXPECT_EQ(i1->GetRefCount(), 2u);
    EXPECT_EQ(e->ListGetItemTextAt(0, 0), String("a"));
    EXPECT_EQ(e->ListGetItemIconAt(0, 0), i1);
    // Setting a later column extends the row; out-of-range rows are ignored
    e->ListSetItemTextAt(1, 3, "d");
    e->ListSetItemIconAt(1, 2, i2);
    e->ListSetItemTextAt(2, 0, "x");
    e->ListSetItemIconAt(7, 0, i2);
    EXPECT_EQ(e->ListGetItemCount(), 2u);
    EXPECT_EQ(e->ListGetItemTextAt(1, 3), String("d"));
    // Column 1 was never set; it came into being when the row was extended to column 3, with an
    // empty text.
    EXPECT_EQ(e->ListGetItemTextAt(1, 1), String(""));
    EXPECT_EQ(e->ListGetItemIconAt(1, 2), i2);
    // The test's reference and cell (1, 2). The ignored call for row 7 took no reference.
    EXPECT_EQ(i2->GetRefCount(), 2u);
    e->ListSetItemIconAt(1, 2, i2);
    EXPECT_EQ(i2->GetRefCount(), 2u);
    e->ListSetItemIconAt(1, 2, nullptr);
    EXPECT_EQ(i2->GetRefCount(), 1u);
    // Getters out of range give an empty text, null or false
    for (uint32_t r : { 1u, 2u, 0xFFFFFFFFu })
        for (uint32_t c : { 4u, 100u, 0xFFFFFFFFu })
        {
            // The row and column values start just past the end: the list has rows 0 and 1, and
            // row 1 reaches column 3. The largest value would wrap to 0 if 1 were added to it.
            EXPECT_TRUE(e->ListGetItemTextAt(r, c).IsEmpty());
            EXPECT_EQ(e->ListGetItemIconAt(r, c), nullptr);
            EXPECT_EQ(e->ListGetItemChildAt(r, c), nullptr);
        }
    EXPECT_FALSE(e->ListIsItemSelected(2));
    EXPECT_FALSE(e->ListIsItemSelectionDisabledAt(0xFFFFFFFFu));
    // A hostile column index asks for no storage
    const uint32_t iCount = Memory::GetAllocCount(), iSize = Memory::GetAllocSize();
    e->ListSetItemTextAt(0, 0xFFFFFFFFu, "x");
    // Unlike the index above, this one does not wrap when 1 is added, so it has to be refused for
    // its size. Neither call may change the allocation count or size.
    e->ListSetItemTextAt(0, 50000000u, "x");
    EXPECT_EQ(Memory::GetAllocCount(), iCount);
    EXPECT_EQ(Memory::GetAllocSize(), iSize);
    // Removing a row releases its icons
    e->ListRemoveItemAt(0);
    // Out of range, hence ignored.
    e->ListRemoveItemAt(5);
    EXPECT_EQ(i1->GetRefCount(), 1u);
    // The former row 1 has moved up to 0 with all its columns.
    EXPECT_EQ(e->ListGetItemTextAt(0, 3), String("d"));
}

TEST_F(HUDListTest, CellChildrenAreListChildrenAndGoWithTheirRow)
{
    HUDElement *e = Make(HUDElement::kComponentTypeList, "list"), *o = Make(HUDElement::kComponentTypeContainer, "o");
    HUDElement *a = Make(HUDElement::kComponentTypeLabel, "a"), *b = Make(HUDElement::kComponentTypeLabel, "b");
    HUDElement *c = Make(HUDElement::kComponentTypeLabel, "c");
    for (int i = 0; i < 3; ++i) e->ListAddItem(String(i));
    // Putting a child in a cell also makes it a child of the list, so it leaves the top level.
    e->ListSetItemChildAt(0, 0, a);
    EXPECT_EQ(a->GetParent(), e);
    EXPECT_EQ(Tags(e), "a");
    // A replaced child becomes top-level and stays alive
    e->ListSetItemChildAt(0, 0, b);
    EXPECT_EQ(e->ListGetItemChildAt(0, 0), b);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_TRUE(t->IsElementValid(a));
    // Read as list, o, c, a: the replaced child joins the end of those with equal z-order, and b
    // is now inside the list.
    EXPECT_EQ(Tags(nullptr), "listoca");
    // A child moved to another container leaves its cell; its row then destroys nothing
    e->ListSetItemChildAt(1, 1, c);
    // Changing the parent must also empty the cell. If the cell still named c, removing row 1
    // below would destroy an element that now belongs to o.
    ASSERT_TRUE(o->ContainerAddChild(c));
    EXPECT_EQ(e->ListGetItemChildAt(1, 1), nullptr);
    e->ListRemoveItemAt(1);
    EXPECT_TRUE(t->IsElementValid(c));
    // Removed back to the top level: the cell is empty too
    e->ListSetItemChildAt(1, 0, a);
    ASSERT_TRUE(e->ContainerRemoveChild(a));
    EXPECT_EQ(e->ListGetItemChildAt(1, 0), nullptr);
    // A refused child is not named by the cell
    e->ListSetItemChildAt(1, 0, e);
    EXPECT_EQ(e->ListGetItemChildAt(1, 0), nullptr);
    // Removing the row destroys the child still there
    e->ListRemoveItemAt(0);
    EXPECT_FALSE(t->IsElementValid(b));
    EXPECT_EQ(Tags(e), "");
    // A destroyed child leaves no cell behind
    e->ListSetItemChildAt(0, 0, a);
    // Here the child goes by itself and not through its row. A cell still naming it would lead the
    // later removal of the row to a destroyed element.
    t->DestroyElement(a);
    EXPECT_EQ(e->ListGetItemChildAt(0, 0), nullptr);
    EXPECT_EQ(e->ContainerGetChildCount(), 0u);
}

TEST_F(HUDListTest, RemovingAllItemsGoesLastFirstAndResetsTheScroll)
{
    HUDElement *e = Make(HUDElement::kComponentTypeList);
    for (int i = 0; i < 16; ++i) e->ListAddItem(String(i));
    // Sits in the last row, so the element count afterwards shows that clearing the list destroys
    // cell children as well.
    e->ListSetItemChildAt(15, 0, Make(HUDElement::kComponentTypeLabel));
    e->ListSetVScrollPos(0.25f);
    // Has to follow ListSetVScrollPos, which sets the velocity to 0.
    e->ListSetVScrollVelocity(0.5f);
    e->ListRemoveItemAt(3);                                         // scrolling is not touched by one row
    EXPECT_EQ(e->ListGetVScrollPos(), 0.25f);
    e->ListRemoveAllItems();
    EXPECT_EQ(e->ListGetItemCount(), 0u);
    EXPECT_EQ(t->GetElementCount(), 1u);
    EXPECT_EQ(e->ListGetVScrollPos(), 0.0f);
    EXPECT_EQ(e->ListGetVScrollTargetPos(), 0.0f);
    EXPECT_EQ(e->ListGetVScrollVelocity(), 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Lists: selection

TEST_F(HUDListTest, SelectionInMultipleAndSingleModes)
{
    // Steps: s select, d deselect, t toggle, A select all, N deselect all; then the selected rows
    struct Case { const char *pName; bool bSingle, bToggling; uint32_t iDisabled; const char *pSteps; const char *pResult; };
    // A disabled row of 9 means none, as there are only four. In single mode, choosing a disabled
    // row still clears the earlier selection: "s0 s2" with row 2 disabled ends empty, and so does
    // selecting all with row 3 disabled. Without toggling, neither t nor d can remove the only
    // selection.
    const Case aCases[] = {
        { "multiple", false, true, 9, "s0 s2 s2 d1", "0 2" },
        { "multiple all", false, true, 9, "A d3", "0 1 2" },
        { "single", true, true, 9, "s0 s2", "2" },
        { "single toggled off", true, true, 9, "s1 t1", "" },
        { "single without toggling", true, false, 9, "s1 t1 d1", "1" },
        { "single all", true, true, 9, "A", "3" },
        { "single all, last disabled", true, true, 3, "A", "" },
        { "disabled", false, true, 2, "s2 s1", "1" },
        { "single disabled", true, true, 2, "s0 s2", "" },
        { "none", false, true, 9, "N", "" },
    };
    for (const Case &c : aCases)
    {
        HUDElement *e = Make(HUDElement::kComponentTypeList);
        for (int i = 0; i < 4; ++i) e->ListAddItem(String(i));
        e->ListEnableSingleSelection(c.bSingle);
        e->ListEnableSingleSelectionToggling(c.bToggling);
        if (c.iDisabled < 4) e->ListSetItemSelectionDisabledAt(c.iDisabled, true);
        for (const char *p = c.pSteps; *p; ++p)
        {
            if (*p == ' ') continue;
            // A and N stand alone, while the other steps are followed by a row digit.
            if (*p == 'A' || *p == 'N') { e->ListSelectAllItems(*p == 'A'); continue; }
            const uint32_t r = uint32_t(p[1] - '0');
            if (*p == 't') e->ListToggleSelectItemAt(r); else e->ListSelectItemAt(r, *p == 's');
            // Passes over the digit that belongs to this step.
            ++p;
        }
        std::string s;
        // The argument counts among the selected rows, not all rows; -1 marks the end.
        for (uint32_t k = 0; e->ListGetSelectedItemAt(k) >= 0; ++k) s += (k ? " " : "") + std::to_string(e->ListGetSelectedItemAt(k));
        EXPECT_EQ(s, c.pResult) << c.pName;
        // Rows are single digits with spaces between, so n of them take 2n - 1 characters: "0 1 2"
        // has 5 and gives 3.
        EXPECT_EQ(e->ListGetSelectedItemCount(), uint32_t(s.empty() ? 0 : (s.size() + 1) / 2)) << c.pName;
    }
}

TEST_F(HUDListTest, SelectionResultsDisablingAndQueries)
{
    HUDElement *e = Make(HUDElement::kComponentTypeList);
    EXPECT_EQ(e->ListGetSelectedItemAt(0), -1);
    // Toggling reports whether something changed; an empty list has nothing to toggle.
    EXPECT_FALSE(e->ListToggleSelectItemAt(0));
    for (int i = 0; i < 3; ++i) e->ListAddItem(String(i));
    EXPECT_TRUE(e->ListSelectItemAt(1, true));
    EXPECT_FALSE(e->ListSelectItemAt(1, true));                     // unchanged
    EXPECT_FALSE(e->ListSelectItemAt(3, true));
    // Asks for the second selected row, and only one is selected. Row 1 itself is found at index
    // 0.
    EXPECT_EQ(e->ListGetSelectedItemAt(1), -1);
    EXPECT_EQ(e->ListGetSelectedItemAt(3), -1);
    // Disabling a selected item deselects it, except in single selection without toggling
    e->ListSetItemSelectionDisabledAt(1, true);
    EXPECT_FALSE(e->ListIsItemSelected(1));
    EXPECT_TRUE(e->ListIsItemSelectionDisabledAt(1));
    EXPECT_FALSE(e->ListSelectItemAt(1, true));
    e->ListSetItemSelectionDisabledAt(1, false);
    // Returning true shows that row 1 was not selected: allowing selection again does not restore
    // the earlier state.
    EXPECT_TRUE(e->ListSelectItemAt(1, true));
    e->ListEnableSingleSelection(true);
    e->ListEnableSingleSelectionToggling(false);
    // In this mode the user cannot clear the selection, so disabling the row keeps it as well.
    e->ListSetItemSelectionDisabledAt(1, true);
    EXPECT_TRUE(e->ListIsItemSelected(1));
    e->ListEnableSelection(false);                                  // the same exception
    EXPECT_TRUE(e->ListIsSelectionDisabled());
    EXPECT_TRUE(e->ListIsItemSelected(1));
    e->ListEnableSingleSelectionToggling(true);
    // Selection is already off, yet the call still applies the rule again: with toggling back on,
    // the selected row is now cleared.
    e->ListEnableSelection(false);
    EXPECT_FALSE(e->ListIsItemSelected(1));
    e->ListEnableSelection(true);
    EXPECT_FALSE(e->ListIsSelectionDisabled());
    // The list flags, bit by bit
    HUDElement *f = Make(HUDElement::kComponentTypeList);
    f->ListEnableSingleSelection(true);
    f->ListEnableSmoothScrolling(true);
    f->ListEnableSelection(false);
    f->ListEnableMouseScrollWheel(true);
    f->ListEnableSingleSelectionToggling(false);
    f->ListEnableFingerScrolling(true);
    // Six calls set six bits, 1 to 6. Passing false to the selection and toggling calls sets a
    // bit, because those two are stored as disabled states; a new list with all flags 0 therefore
    // allows both.
    EXPECT_EQ(f->ListGetFlags(), 0x7Eu);
    EXPECT_TRUE(f->ListIsSmoothScrollingEnabled() && f->ListIsFingerScrollingEnabled() && f->ListIsMouseScrollWheelEnabled());
}

// ---------------------------------------------------------------------------------------------
// Lists: columns and scrolling

TEST_F(HUDListTest, ColumnsHaveWidthsPositionsAndAlignments)
{
    HUDElement *e = Make(HUDElement::kComponentTypeList);
    // Returns the index of the new column; column 0 exists from the start.
    EXPECT_EQ(e->ListAddColumn(), 1u);
    EXPECT_EQ(e->ListAddColumn(), 2u);
    e->ListSetColumnWidth(0, 0.5f);
    e->ListSetColumnWidth(1, 0.25f);
    e->ListSetColumnWidth(3, 9.0f);                                 // ignored
    EXPECT_EQ(e->ListGetColumnPosition(0), 0.0f);
    EXPECT_EQ(e->ListGetColumnPosition(1), 0.5f);
    // A position is the sum of the widths before it, 0.5 + 0.25. The column's own width, still the
    // default of 1.0, plays no part.
    EXPECT_EQ(e->ListGetColumnPosition(2), 0.75f);
    EXPECT_EQ(e->ListGetColumnWidth(2), 1.0f);
    // An unknown column has width 0, unlike a new one, which has 1.
    EXPECT_EQ(e->ListGetColumnWidth(3), 0.0f);
    e->ListSetColumnTextHorizontalAlignmentAt(2, 2);
    e->ListSetColumnTextVerticalAlignmentAt(2, 4);
    e->ListSetColumnTextVerticalAlignmentAt(9, 4);
    EXPECT_EQ(e->ListGetColumnTextHorizontalAlignmentAt(2), 2u);
    EXPECT_EQ(e->ListGetColumnTextVerticalAlignmentAt(2), 4u);
    EXPECT_EQ(e->ListGetColumnTextHorizontalAlignmentAt(0), 0u);
    EXPECT_EQ(e->ListGetColumnTextVerticalAlignmentAt(9), 0u);
}

TEST_F(HUDListTest, ScrollRangeAndVisibleItems)
{
    struct Case { uint32_t n; float h, s, R; int32_t iFirst; float fFirst; int32_t iLast; float fLast; };
    // Positions are fractions of the whole content. With n items of height h the content is H = n
    // × h and the range is (H - 1) / H: 10 × 0.25 = 2.5 gives 0.6. The first item is s × n, so
    // 0.35 × 10 = 3.5 means item 3, half hidden. The last is 1 / h further, 7.5, meaning item 7,
    // half hidden. If that passes the end, the last item counts as fully shown.
    const Case aCases[] = {
        { 0, 0.125f, 0.0f, 0.0f, -1, 0.0f, -1, 0.0f },
        { 8, 0.125f, 0.0f, 0.0f, 0, 0.0f, 7, 0.0f },                 // H = 1: no scrolling
        { 16, 0.125f, 0.0f, 0.5f, 0, 0.0f, 8, 1.0f },
        { 16, 0.125f, 0.25f, 0.5f, 4, 0.0f, 12, 1.0f },              // L exactly 12: wholly hidden below
        { 16, 0.125f, 0.5f, 0.5f, 8, 0.0f, 15, 0.0f },
        { 16, 0.125f, 0.125f, 0.5f, 2, 0.0f, 10, 1.0f },
        { 10, 0.25f, 0.3f, 0.6f, 3, 0.0f, 7, 1.0f },
        { 10, 0.25f, 0.35f, 0.6f, 3, 0.5f, 7, 0.5f },
    };
    for (const Case &c : aCases)
    {
        HUDElement *e = Make(HUDElement::kComponentTypeList);
        e->ListSetItemsHeight(c.h);
        for (uint32_t i = 0; i < c.n; ++i) e->ListAddItem("x");
        // Comes after the items, because the position is limited to the range and an empty list
        // has a range of 0.
        e->ListSetVScrollPos(c.s);
        SCOPED_TRACE(std::to_string(c.n) + " " + std::to_string(c.s));
        EXPECT_NEAR(e->ListGetVScrollRange(), c.R, 1e-6f);
        // Starting from -1 shows that the fraction is written even when no item is visible, as in
        // the first row.
        float f = -1.0f, g = -1.0f;
        EXPECT_EQ(e->ListGetFirstVisibleItem(&f), c.iFirst);
        EXPECT_NEAR(f, c.fFirst, 1e-5f);
        EXPECT_EQ(e->ListGetLastVisibleItem(&g), c.iLast);
        EXPECT_NEAR(g, c.fLast, 1e-5f);
    }
    // Just above the threshold, and just below it
    HUDElement *e = Make(HUDElement::kComponentTypeList);
    // The two heights are neighbouring floats, 8 and 9 steps above 1, so the limit is pinned to
    // the exact step. The small margin keeps rounding from making a list that just fits
    // scrollable.
    e->ListSetItemsHeight(1.0000009537f);
    e->ListAddItem("x");
    EXPECT_EQ(e->ListGetVScrollRange(), 0.0f);
    e->ListSetItemsHeight(1.0000011f);
    EXPECT_GT(e->ListGetVScrollRange(), 0.0f);
}

TEST_F(HUDListTest, ScrollPositionsWithAndWithoutSmoothScrolling)
{
    struct Case { bool bSmooth; float p, fTarget, fPosition; };
    // Without smooth scrolling the position jumps to the limited target. With it only the target
    // changes and the position waits at 0 for the updates. A NaN becomes 0 and does not get
    // through the limits.
    const Case aCases[] = { { false, -1.0f, 0.0f, 0.0f }, { false, 5.0f, 0.5f, 0.5f }, { false, 0.2f, 0.2f, 0.2f },
                            { false, std::nanf(""), 0.0f, 0.0f }, { true, 5.0f, 0.5f, 0.0f }, { true, 0.2f, 0.2f, 0.0f } };
    for (const Case &c : aCases)
    {
        HUDElement *e = Make(HUDElement::kComponentTypeList);
        for (int i = 0; i < 16; ++i) e->ListAddItem("x");           // R = 0.5
        e->ListEnableSmoothScrolling(c.bSmooth);
        // Gives the setter something to clear: a new position stops any movement under way.
        e->ListSetVScrollVelocity(1.0f);
        e->ListSetVScrollPos(c.p);
        EXPECT_EQ(e->ListGetVScrollTargetPos(), c.fTarget) << c.p;
        EXPECT_EQ(e->ListGetVScrollPos(), c.fPosition) << c.p;
        EXPECT_EQ(e->ListGetVScrollVelocity(), 0.0f);
    }
    // One item per step, within the range; nothing while everything fits
    HUDElement *e = Make(HUDElement::kComponentTypeList);
    for (int i = 0; i < 16; ++i) e->ListAddItem("x");
    e->ListSetVScrollPos(0.25f);
    e->ListScrollDown();
    // One of 16 items is 0.0625 of the content, so 0.25 becomes 0.3125.
    EXPECT_FLOAT_EQ(e->ListGetVScrollPos(), 0.3125f);
    e->ListScrollUp();
    e->ListScrollUp();
    EXPECT_FLOAT_EQ(e->ListGetVScrollPos(), 0.1875f);
    // Ten steps from 0.1875 would reach 0.8125; the range stops them at 0.5.
    for (int i = 0; i < 10; ++i) e->ListScrollDown();
    EXPECT_FLOAT_EQ(e->ListGetVScrollPos(), 0.5f);
    HUDElement *f = Make(HUDElement::kComponentTypeList);
    for (int i = 0; i < 8; ++i) f->ListAddItem("x");
    // Eight items of 0.125 fill the height exactly, so the range is 0.
    f->ListScrollDown();
    EXPECT_EQ(f->ListGetVScrollTargetPos(), 0.0f);
    // The thumb runs from the top of the track to its bottom
    EXPECT_FLOAT_EQ(e->ListGetVScrollBarForegroundMin().y, 0.05f);
    e->ListSetVScrollPos(0.0f);
    EXPECT_FLOAT_EQ(e->ListGetVScrollBarForegroundMax().y, 0.95f);
    // The arrows leave a track from 0.05 to 0.95. Half of the content fits, so the thumb takes
    // half of the 0.9, which is 0.45: from 0.95 down to 0.5 at the start of the list.
    EXPECT_FLOAT_EQ(e->ListGetVScrollBarForegroundMin().y, 0.5f);
    // The items give up the 0.05 on the right that the scroll bar takes.
    EXPECT_FLOAT_EQ(e->ListGetItemsMax().x, 0.95f);
    EXPECT_FLOAT_EQ(e->ListGetVScrollBarBottomArrowMax().y, 0.05f);
}

TEST_F(HUDListTest, SmoothScrollingAndInertiaFollowTheScrollClock)
{
    HUDElement *e = Make(HUDElement::kComponentTypeList);
    for (int i = 0; i < 16; ++i) e->ListAddItem("x");
    e->ListEnableSmoothScrolling(true);
    Timer &oClock = HUDElementTestAccess::ScrollClock(e);
    // Makes the next update see dt seconds as elapsed, without waiting for them.
    auto Step = [&]( double dt ) { oClock.Reset(); oClock.Backdate(dt); e->ListUpdateVScrollPos(); };
    // Settled: nothing moves
    Step(0.05);
    EXPECT_EQ(e->ListGetVScrollPos(), 0.0f);
    // The position moves towards the target by dt × 5 of the way; dt is capped at 0.1. The clock
    // runs on between the backdate and the update (a millisecond on a loaded machine): the
    // tolerances allow for it
    e->ListSetVScrollPos(0.4f);
    Step(0.05);
    // 0.05 × 5 is a quarter of the way from 0 to 0.4.
    EXPECT_NEAR(e->ListGetVScrollPos(), 0.1f, 2e-3f);
    Step(1.0);
    // One second counts as 0.1, so the step covers half of the remaining 0.3 and adds 0.15.
    // Without the cap, the factor of 5 would carry the position far past the target.
    EXPECT_NEAR(e->ListGetVScrollPos(), 0.25f, 1e-4f);
    // Inertia 1, 0.05 s per update: the velocity loses 5 % per update; the target moves by it
    e->ListSetFingerScrollingInertia(1.0f);
    e->ListSetVScrollPos(0.0f);
    // Set after the position, which would reset it to 0.
    e->ListSetVScrollVelocity(0.01f);
    Step(0.05);
    EXPECT_NEAR(e->ListGetVScrollVelocity(), 0.0095f, 2e-5f);
    // The target moved by the full 0.01, the velocity before this update's loss.
    EXPECT_NEAR(e->ListGetVScrollTargetPos(), 0.01f, 1e-6f);
    Step(0.05);
    // The loss is taken from what is left, 0.0095 × 0.95, and not from the starting velocity.
    EXPECT_NEAR(e->ListGetVScrollVelocity(), 0.009025f, 2e-5f);
    // Inertia 0: the velocity stops after one update
    e->ListSetFingerScrollingInertia(0.0f);
    e->ListAddVScrollVelocity(0.1f);
    Step(0.05);
    EXPECT_EQ(e->ListGetVScrollVelocity(), 0.0f);
    // The inertia is kept within 0 to 9999
    struct Case { float f, fStored; };
    // A NaN fails ordinary comparisons, so it gets a row of its own; it must end as 0.
    for (const Case &c : { Case{ -1.0f, 0.0f }, Case{ 0.5f, 0.5f }, Case{ 9999.0f, 9999.0f }, Case{ 1e9f, 9999.0f },
                           Case{ std::nanf(""), 0.0f } })
    {
        e->ListSetFingerScrollingInertia(c.f);
        EXPECT_EQ(e->ListGetFingerScrollingInertia(), c.fStored) << c.f;
    }
}

// ---------------------------------------------------------------------------------------------
// Dynamic fonts make the glyphs of texts they are given

TEST(HUDElementFontTest, TextsAndFontsGenerateTheMissingGlyphs)
{
    TextureBackend b;
    ResourceFactory oFactory;                                       // the glyph pages are its textures
    // The Kernel is not started here; it only gets a pointer to the local factory. The pointer is
    // set back to null at the end, before the factory goes out of scope.
    Kernel::GetInstance()->pResourceFactory = &oFactory;
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    const std::string sFont((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An unreadable font file gives an empty string, which stops the test here with a clear cause.
    ASSERT_FALSE(sFont.empty());
    GFXFont *f = nullptr;
    ASSERT_TRUE(GFXFont::Create(GFXFont::kFontTypeDynamic, &f));
    ASSERT_TRUE(f->DynamicFontSetData(sFont.data(), uint32_t(sFont.size())));
    HUDTree *t = Memory::New<HUDTree>();
    HUDElement *e = t->CreateElement(HUDElement::kComponentTypeLabel, nullptr);
    e->LabelSetText("AB");
    // Index 0 means the font has no glyph for the code yet. The text was set before any font, so
    // nothing has been made.
    EXPECT_EQ(f->GetGlyphIndexFromCharCode('A'), 0);
    e->LabelSetFont(f);                                             // the font makes the text's glyphs
    EXPECT_NE(f->GetGlyphIndexFromCharCode('A'), 0);
    EXPECT_NE(f->GetGlyphIndexFromCharCode('B'), 0);
    e->ButtonSetText("C\xC3\xA9");                                   // single bytes first
    EXPECT_NE(f->GetGlyphIndexFromCharCode('C'), 0);
    // As single bytes the text holds the codes C3 and A9, and neither is E9.
    EXPECT_EQ(f->GetGlyphIndexFromCharCode(0xE9), 0);
    // Changing the encoding reads the stored text again: C3 A9 now forms the one code E9, whose
    // glyph is made without setting the text anew.
    e->CheckSetTextEncoding(1);                                     // then as UTF-8
    EXPECT_NE(f->GetGlyphIndexFromCharCode(0xE9), 0);
    // A list's cell texts too
    HUDElement *l = t->CreateElement(HUDElement::kComponentTypeList, nullptr);
    l->ListSetTextFont(f);
    l->ListAddItem("");
    l->ListSetItemTextAt(0, 0, "Z");
    EXPECT_NE(f->GetGlyphIndexFromCharCode('Z'), 0);
    // The test, the label and the list hold one reference each. The texts and the cell add none.
    EXPECT_EQ(f->GetRefCount(), 3u);
    t->Release();
    EXPECT_EQ(f->GetRefCount(), 1u);
    // The last reference goes while the Kernel still points to the factory, since the glyph pages
    // are textures from it.
    f->Release();
    GFXFont::Shutdown();
    Kernel::GetInstance()->pResourceFactory = nullptr;
}
