// Package "hud", lists and sliders, through the Lua harness, and the package's records. A resource
// sandbox holds persistent resources: font "Font", textures "Icon" and "Icon2".
#include "EngineCore/HighLevel/AI/API/AIScriptAPI.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_HUD.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIConstant.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIFunction.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIPackage.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "support/ResourceSandbox.h"
#include "support/ScriptHarness.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ScriptCase;
using VelmoTest::ScriptCaseTest;

namespace {

// Shared by the two fixtures below, which have different base classes and call it from different
// hooks. Make and Drop belong in pairs: Make leaves one held reference for each resource in
// aResources, and Drop gives them back before the sandbox goes.
class ResourcesMixin
{
protected:
    // The ASSERT returns from Make only, not from the hook that called it. A resource is put in
    // aResources as soon as it exists, so Drop also clears up after a run that stopped half way.
    void Make( )
    {
        pBox = std::make_unique<VelmoTest::ResourceSandbox>(Kernel::kModeClient);
        const std::pair<uint32_t, const char *> aMade[] = {
            { Resource::kTypeFont, "Font" }, { Resource::kTypeTexture, "Icon" }, { Resource::kTypeTexture, "Icon2" },
        };
        for (const auto &o : aMade)
        {
            Resource *r = pBox->Factory().CreatePersistantResource(o.first, String(o.second));
            ASSERT_NE(r, nullptr) << o.second;
            aResources.push_back(r);
        }
    }
    // Release comes before the reset, since the resources were made by the sandbox's factory. The
    // vector holds raw pointers and is cleared so that none is left pointing at a released
    // resource.
    void Drop( )
    {
        for (Resource *r : aResources) r->Release();
        aResources.clear();
        pBox.reset();
    }
    std::unique_ptr<VelmoTest::ResourceSandbox> pBox;
    std::vector<Resource *> aResources;
};

// Runs the table rows. The resources are made and dropped through the hooks of the script fixture,
// so a row can name 'Font', 'Icon' and 'Icon2'; 'Nope' is the name the rows use for something that
// does not exist.
class HUDListCaseTest : public ScriptCaseTest, protected ResourcesMixin
{
protected:
    void Prepare( VelmoTest::ScriptWorld & ) override                { Make(); }
    void Finish( VelmoTest::ScriptWorld & ) override                 { Drop(); }
};

// u: local user 0, v: local user 1. l: a list of four items "a" to "d" (tag "l"), b: a button,
// s: a slider, lab: a label. sel(x): the selected items, "0,2"
#define USERS "local H, u, v = hud, __handle(3), application.getUser(1) "
// Pasted in front of a case, this gives it four items and the sel helper. sel walks the selected
// items by their rank, from 0 to the count less one, and joins the item indices with commas: items
// 0 and 2 give '0,2' and no selection gives ''. %d prints the index without a fraction. The
// expected texts of the selection rows count on exactly four items.
#define LIST USERS "local l, b, s, lab = H.newComponent(u, 3, 'l'), H.newComponent(u, 2), H.newComponent(u, 11), H.newComponent(u, 4) " \
             "for _, t in ipairs({ 'a', 'b', 'c', 'd' }) do H.addListItem(l, t) end " \
             "local function sel( x ) local r = '' for i = 0, H.getListSelectedItemCount(x) - 1 do " \
             "r = r .. (i > 0 and ',' or '') .. string.format('%d', H.getListSelectedItemAt(x, i)) end return r end "

// Indices and bytes are cut, not rounded: -0.5 and 0.5 both mean item 0, and in a colour 300 reads
// 44, -1 reads 255 and 1.9 reads 1. A slider bound is stored in 16 signed bits, so 40000 reads
// 40000 - 65536 = -25536. With an inverted range of 100 to 0 the first bound wins, and 50 is
// stored as 100. Narrowing the range leaves the value alone: 200 stays after the range becomes 0
// to 100. Inertia is held between 0 and 9999, and NaN gives 0.
const ScriptCase aCases[] = {
    // Items and columns
    { "ItemsAndTexts", "", 0,
      USERS "local l = H.newComponent(u, 3) local a, b = H.addListItem(l, 'x'), H.addListItem(l) "
            "H.setListItemTextAt(l, 0, 3, 'd') H.setListItemTextAt(l, 7, 0, 'z') H.setListItemTextAt(l, -1, 0, 'z') H.setListItemTextAt(l, 1, 0, 42) "
            "return a, b, H.getListItemCount(l), H.getListItemTextAt(l, 0, 0), H.getListItemTextAt(l, 0, 3), H.getListItemTextAt(l, 0, 1), "
            "H.getListItemTextAt(l, 0, 5), H.getListItemTextAt(l, 1, 0), H.getListItemTextAt(l, 9, 0), H.getListItemTextAt(nil, 0, 0), "
            "H.addListItem(nil, 'x'), H.getListItemCount(nil)",
      "0, 1, 2, \"x\", \"d\", \"\", \"\", \"42\", \"\", \"\", nil, 0", "" },
    { "RemovingItems", "", 0,
      LIST "H.removeListItemAt(l, 1) local t1, n1 = H.getListItemTextAt(l, 1, 0), H.getListItemCount(l) H.removeListItemAt(l, -1) "
           "H.removeListItemAt(l, 3) local n2 = H.getListItemCount(l) H.removeListAllItems(l) "
           "return t1, n1, n2, H.getListItemCount(l), H.getListItemCount(b)",
      "\"c\", 3, 3, 0, 0", "" },
    // Widths x 0.01 stored, x 100 read; a missing column sets nothing and reads 0
    { "Columns", "", 0,
      LIST "local n0, w0 = H.getListColumnCount(l), H.getListColumnWidthAt(l, 0) local c1 = H.addListColumn(l) "
           "H.setListColumnWidthAt(l, 1, 25) H.setListColumnWidthAt(l, 5, 30) H.setListColumnWidthAt(l, -1, 30) "
           "H.setListColumnTextAlignmentAt(l, 1, 258, 4) H.setListColumnTextAlignmentAt(l, 9, 1, 1) H.removeListColumnAt(l, 0) "
           "return n0, w0, c1, H.getListColumnCount(l), H.getListColumnWidthAt(l, 1), H.getListColumnWidthAt(l, 5), "
           "H.getListColumnWidthAt(l, -1), H.addListColumn(nil), H.addListColumn(v), H.addListColumn(nil) == 4294967296, H.getListColumnWidthAt(nil, 0), H.getListColumnCount(lab)",
      "1, 100, 1, 2, 25, 0, 0, 4.2949673e+09, 4.2949673e+09, true, 0, 0", "error 5 TODO" },
    { "RemoveColumnWithoutComponentLogsNothing", "", 0,
      USERS "H.removeListColumnAt(nil, 0) return H.getListColumnCount(nil)", "0", "" },
    // An empty name removes the icon but answers false; an unknown one keeps it
    { "Icons", "", 0,
      LIST "local r1, n1 = H.setListItemIconAt(l, 0, 0, 'Icon'), H.getListItemIconAt(l, 0, 0) "
           "local r2, n2 = H.setListItemIconAt(l, 0, 0, 'Nope'), H.getListItemIconAt(l, 0, 0) "
           "local r3 = H.setListItemIconAt(l, 1, 2, 'Icon2') local r4, n4 = H.setListItemIconAt(l, 0, 0, ''), H.getListItemIconAt(l, 0, 0) "
           "return r1, n1, r2, n2, r3, H.getListItemIconAt(l, 1, 2), r4, n4, H.setListItemIconAt(l, 9, 0, 'Icon'), "
           "H.setListItemIconAt(nil, 0, 0, 'Icon'), H.getListItemIconAt(nil, 0, 0), H.getListItemIconAt(l, 1, 7)",
      "true, \"Icon\", false, \"Icon\", true, \"Icon2\", false, \"\", false, false, \"\", \"\"", "" },
    { "ChildAnswersNothing", "", 0,
      LIST "local c = H.newComponent(u, 4) H.setListItemChildAt(l, 0, 0, c) "
           "return select('#', H.getListItemChildAt(l, 0, 0)), select('#', H.getListItemChildAt(nil, 0, 0))",
      "0, 0", "" },

    // Selection
    { "SelectionMultiple", "", 0,
      LIST "H.selectListItemAt(l, 0, true) H.selectListItemAt(l, 2, true) local a = sel(l) H.selectListItemAt(l, -0.5, false) "
           "H.selectListItemAt(l, 0.5, false) local z = sel(l) H.selectListItemAt(l, -0.0000001, true) local n = sel(l) "
           "H.selectListItemAt(l, 9, true) H.selectListAllItems(l, true) local all = sel(l) H.selectListAllItems(l, false) "
           "return a, z, n, all, sel(l), H.getListSelectedItemAt(l, 0), H.getListSelectedItemAt(nil, 0), H.getListSelectedItemCount(nil)",
      "\"0,2\", \"2\", \"0,2\", \"0,1,2,3\", \"\", -1, 0, 0", "" },
    { "SelectionSingle", "", 0,
      LIST "H.enableListSingleSelection(l, true) H.selectListItemAt(l, 0, true) H.selectListItemAt(l, 2, true) local a = sel(l) "
           "H.selectListItemAt(l, 2, false) local off = sel(l) H.selectListItemAt(l, 1, true) "
           "H.enableListSingleSelectionToggling(l, false) H.selectListItemAt(l, 1, false) local kept = sel(l) "
           "H.selectListAllItems(l, false) local keptAll = sel(l) H.enableListSingleSelectionToggling(l, true) H.selectListAllItems(l, true) "
           "return a, off, kept, keptAll, sel(l)",
      "\"2\", \"\", \"1\", \"1\", \"3\"", "" },
    // Items selected before single selection stay selected
    { "SingleSelectionKeepsEarlierSelection", "", 0,
      LIST "H.selectListItemAt(l, 0, true) H.selectListItemAt(l, 3, true) H.enableListSingleSelection(l, 1) local a = sel(l) "
           "H.selectListItemAt(l, 1, true) return a, sel(l)",
      "\"0,3\", \"1\"", "" },
    { "DisabledItems", "", 0,
      LIST "H.selectListItemAt(l, 1, true) H.enableListItemSelectionAt(l, 1, false) local d = sel(l) H.selectListItemAt(l, 1, true) "
           "local d2 = sel(l) H.selectListAllItems(l, true) local all = sel(l) H.enableListItemSelectionAt(l, 1, true) "
           "H.selectListItemAt(l, 1, true) H.enableListItemSelectionAt(l, 9, false) H.enableListItemSelectionAt(nil, 0, false) "
           "return d, d2, all, sel(l)",
      "\"\", \"\", \"0,2,3\", \"0,1,2,3\"", "" },
    // Single selection: select-all leaves the last item, or none when the last one is disabled
    { "SelectAllSingleWithLastDisabled", "", 0,
      LIST "H.enableListSingleSelection(l, true) H.selectListItemAt(l, 1, true) H.enableListItemSelectionAt(l, 3, false) "
           "H.selectListAllItems(l, true) local none = sel(l) H.enableListItemSelectionAt(l, 3, true) H.enableListItemSelectionAt(l, 0, false) "
           "H.selectListAllItems(l, true) return none, sel(l)",
      "\"\", \"3\"", "" },
    // Disabling a selected item keeps it only in single selection with toggling disabled
    { "DisablingASelectedItem", "", 0,
      LIST "H.enableListSingleSelection(l, true) H.enableListSingleSelectionToggling(l, false) H.selectListItemAt(l, 2, true) "
           "H.enableListItemSelectionAt(l, 2, false) local kept = sel(l) H.enableListSingleSelectionToggling(l, true) "
           "H.enableListItemSelectionAt(l, 2, false) return kept, sel(l)",
      "\"2\", \"\"", "" },
    { "EnableSelectionFalseInEachMode", "", 0,
      LIST "H.selectListItemAt(l, 0, true) H.selectListItemAt(l, 1, true) H.enableListSelection(l, false) local multi = sel(l) "
           "H.enableListSelection(l, true) H.enableListSingleSelection(l, true) H.selectListItemAt(l, 2, true) "
           "H.enableListSelection(l, false) local single = sel(l) H.enableListSelection(l, true) H.selectListItemAt(l, 3, true) "
           "H.enableListSingleSelectionToggling(l, false) H.enableListSelection(l, false) local kept = sel(l) "
           "H.enableListSelection(l, true) H.selectListItemAt(l, 0, true) return multi, single, kept, sel(l)",
      "\"\", \"\", \"3\", \"0\"", "" },
    // The on-selection-changed action: stored in the first action slot (a button's on-click), never called here
    { "SelectionChangedAction", "", 0,
      LIST "local a = H.newAction(u, 'sc') H.setListOnSelectionChangedAction(l, a) H.selectListItemAt(l, 0, true) "
           "H.selectListAllItems(l, true) local r = H.isActionRunning(u, 'sc') H.setListOnSelectionChangedAction(b, a) "
           "local t = H.getActionTag(H.getButtonOnClickAction(b)) H.setListOnSelectionChangedAction(b, nil) "
           "H.setListOnSelectionChangedAction(b, a) H.setListOnSelectionChangedAction(b, l) "
           "return r, t, H.getButtonOnClickAction(b)",
      "false, \"sc\", nil", "" },

    // Appearance
    { "Colours", "", 0,
      LIST "H.setListItemsBackgroundColor(l, 255, 0, 0, 128) H.setListItemsBackgroundColorSelected(l, 300, -1, 1.9, 256) "
           "H.setListItemsForegroundColorSelected(l, 1, 2, 3, 4) H.setListItemsBackgroundColorEven(l, 9, 8, 7, 6) "
           "local o1, o2, o3, o4 = H.getListItemsBackgroundColorOdd(l) local e1, e2, e3, e4 = H.getListItemsBackgroundColorEven(l) "
           "local s1, s2, s3, s4 = H.getListItemsBackgroundColorSelected(l) local f1, f2, f3, f4 = H.getListItemsForegroundColorSelected(l) "
           "local n1, n2, n3, n4 = H.getListItemsBackgroundColorOdd(nil) "
           "return o1, o2, o3, o4, e1, e2, e3, e4, s1, s2, s3, s4, f1, f2, f3, f4, n1, n2, n3, n4",
      "255, 0, 0, 128, 9, 8, 7, 6, 44, 255, 1, 0, 1, 2, 3, 4, 0, 0, 0, 0", "" },
    // The image setters answer nothing; an unknown name keeps the image, an empty one removes it
    { "ItemsImages", "", 0,
      LIST "local r = select('#', H.setListItemsBackgroundImage(l, 'Icon')) local n1 = H.getListItemsBackgroundImageName(l) "
           "H.setListItemsBackgroundImage(l, 'Nope') local n2 = H.getListItemsBackgroundImageName(l) "
           "local rs = select('#', H.setListItemsBackgroundImageSelected(l, 'Icon2')) local s1 = H.getListItemsBackgroundImageSelectedName(l) "
           "H.setListItemsBackgroundImage(l, '') "
           "return r, n1, n2, rs, s1, H.getListItemsBackgroundImageName(l), H.getListItemsBackgroundImageSelectedName(nil)",
      "0, \"Icon\", \"Icon\", 0, \"Icon2\", \"\", \"\"", "" },
    // The list font is the text font of every kind
    { "TextFont", "", 0,
      LIST "local r1, n1 = H.setListTextFont(l, 'Font'), H.getListTextFontName(l) local r2, n2 = H.setListTextFont(l, 'Nope'), H.getListTextFontName(l) "
           "local r3 = H.setListTextFont(lab, 'Font') local n3 = H.getLabelFontName(lab) local r4 = H.setListTextFont(l, '') "
           "return r1, n1, r2, n2, r3, n3, r4, H.getListTextFontName(l), H.setListTextFont(nil, 'Font'), H.getListTextFontName(nil), H.setListTextFont(l)",
      "true, \"Font\", false, \"Font\", true, \"Font\", true, \"\", false, \"\", true", nullptr },
    // Bytes are the low 8 bits; nothing is held to a range; the text height is the labels' too
    { "TextBytesAndPercents", "", 0,
      LIST "H.setListTextCase(l, 257) H.setListTextEncoding(l, 1) H.setListTextDirection(l, -1) H.setListTextHeight(lab, 50) "
           "H.setListTextLeftMargin(l, -25) H.setListTextRightMargin(l, 200) H.setListTextLetterSpacing(l, 0) H.setListIconsHeight(l, 30) "
           "return H.getListTextCase(l), H.getListTextEncoding(l), H.getListTextDirection(l), H.getLabelTextHeight(lab), "
           "H.getListTextLeftMargin(l), H.getListTextRightMargin(l), H.getListTextLetterSpacing(l), H.getListTextCase(nil), H.getListTextHeight(nil)",
      "1, 1, 255, 50, -25, 200, 0, 0, 0", "" },

    // Scrolling options and inertia
    { "ScrollOptionsAndInertia", "", 0,
      LIST "H.enableListSmoothScrolling(l, true) H.enableListFingerScrolling(l, true) H.enableListMouseWheelHandling(l, true) "
           "H.setListFingerScrollingInertia(l, -5) local a = H.getListFingerScrollingInertia(l) H.setListFingerScrollingInertia(l, 20000) "
           "local z = H.getListFingerScrollingInertia(l) H.setListFingerScrollingInertia(l, 0/0) local n = H.getListFingerScrollingInertia(l) "
           "H.setListFingerScrollingInertia(l, 2.5) "
           "return a, z, n, H.getListFingerScrollingInertia(l), H.getListFingerScrollingInertia(nil), H.getListVerticalScrollPos(l), "
           "H.getListVerticalScrollPos(nil)",
      "0, 9999, 0, 2.5, 0, 0, 0", "" },
    // A list whose rows fit always reads 0
    { "RowsThatFitReadZero", "", 0,
      LIST "H.setListItemsHeight(l, 20) H.setListVerticalScrollPos(l, 50) return H.getListVerticalScrollPos(l)", "0", "" },

    // Sliders: range and value truncated to 32 bits, stored in 16
    { "SliderFreshAndTypes", "", 0,
      LIST "local a, z = H.getSliderRange(s) local v0, t0 = H.getSliderValue(s), H.getSliderType(s) H.setSliderType(s, 258) "
           "return a, z, v0, t0, H.getSliderType(s), H.getSliderType(lab), H.getSliderType(nil)",
      "0, 255, 0, 0, 2, 0, 0", "" },
    { "SliderValuesInRange", "", 0,
      LIST "H.setSliderRange(s, 0, 100) local r = {} for _, x in ipairs({ 50, 150, -5, 99.9, 0, 100, 40000, -70000, 0/0 }) do "
           "H.setSliderValue(s, x) r[#r + 1] = H.getSliderValue(s) end return unpack(r)",
      "50, 100, 0, 99, 0, 100, 100, 0, 0", "" },
    { "SliderInvertedAndWrappedRanges", "", 0,
      LIST "H.setSliderRange(s, 100, 0) H.setSliderValue(s, 50) local inv = H.getSliderValue(s) H.setSliderValue(s, -50) "
           "local inv2 = H.getSliderValue(s) H.setSliderRange(s, 0, 1000) H.setSliderValue(s, 200) H.setSliderRange(s, 0, 100) "
           "local stay = H.getSliderValue(s) H.setSliderRange(s, 0, 40000) local a, z = H.getSliderRange(s) H.setSliderRange(s, 5, 5) "
           "H.setSliderValue(s, 9) return inv, inv2, stay, a, z, H.getSliderValue(s)",
      "100, 100, 200, 0, -25536, 5", "" },
    // Another kind: nil, nil for the range, 0 for the value, false for the image; the action slot is any kind's
    { "SliderFunctionsOnOtherKinds", "", 0,
      LIST "H.setSliderRange(lab, 1, 2) H.setSliderValue(lab, 1) local a, z = H.getSliderRange(lab) local na, nz = H.getSliderRange(nil) "
           "local act = H.newAction(u, 'ch') H.setSliderOnChangedAction(b, act) local t = H.getActionTag(H.getButtonOnClickedAction(b)) "
           "H.setSliderOnChangedAction(b, nil) "
           "return a, z, na, nz, H.getSliderValue(lab), H.setSliderThumbImage(lab, 'Icon'), H.setSliderThumbImage(lab, ''), t, "
           "H.getButtonOnClickedAction(b)",
      "nil, nil, nil, nil, 0, false, false, \"ch\", nil", "" },
    { "SliderThumbImage", "", 0,
      LIST "return H.setSliderThumbImage(s, 'Icon'), H.setSliderThumbImage(s, 'Nope'), H.setSliderThumbImage(s, ''), H.setSliderThumbImage(s), "
           "H.setSliderThumbImage(nil, 'Icon')",
      "true, false, true, true, false", "" },

    // Hostile and wrong-type arguments, other handle kinds
    { "HostileArguments", "", 0,
      LIST "local a = H.newAction(u) H.addListItem(a, 'x') H.setListItemTextAt(l, 2^40, 0, 'x') H.setListItemTextAt(l, 0, 2^31, 'x') "
           "H.setListItemTextAt(l, 0, 0/0, {}) H.selectListItemAt(l, 0/0, true) H.selectListItemAt(l, 2^40, true) "
           "H.setListColumnWidthAt(l, 0/0, 1) H.setListVerticalScrollPos(l, 0/0) H.setListItemsHeight(l, {}) "
           "H.setSliderRange(s, 2^40, -2^40) local a1, a2 = H.getSliderRange(s) "
           "return H.getListItemCount(a), H.getListItemTextAt(l, 0, 0), sel(l), H.getListColumnWidthAt(l, 0), "
           "H.getListVerticalScrollPos(l), H.getListItemsHeight(l), a1, a2, H.setListScrollBarArrowImages(a, 'Icon', 'Icon'), "
           "H.setListItemChildAt(l, 0, 0, a)",
      "0, \"\", \"\", 1, 0, 0, 0, 0, false, true", "" },
};

VELMO_SCRIPT_CASES(HUDListCaseTest, Cases, aCases)

// Fixture for checks on the engine side of a call
class HUDListTest : public ::testing::Test, protected ResourcesMixin
{
protected:
    // The world is made before the resources, and TearDown undoes the two in the opposite order.
    // The tests of this fixture talk to w directly instead of through table rows.
    void SetUp( ) override                                          { w = std::make_unique<VelmoTest::ScriptWorld>(); Make(); }
    void TearDown( ) override                                       { Drop(); w.reset(); }
    // Borrowed from the world; the tree and its elements are not to be used after TearDown resets
    // w.
    HUDTree *Tree( ) const                                          { return w->pUser->GetHUDTree(); }
    // Gives null once the component is destroyed, which ItemChildren uses to tell a destroyed
    // child from a detached one.
    HUDElement *Tagged( const char *pTag ) const                    { return Tree()->GetElementFromTag(pTag); }
    // A missing texture becomes '-', so an empty slot still takes a visible place in the strings
    // ScrollBarImageTriples compares.
    static std::string Name( const GFXTexture *t )                  { return t ? std::string(t->GetName().GetBuffer()) : std::string("-"); }
    // Runs a chunk that returns one number and reads its text back as a float.
    // PercentsAreStoredAsFloats compares the result for equality, which works just because the
    // text carries enough digits to give the same float again.
    float Number( const std::string &sCode )
    {
        const std::string s = w->Call(sCode);
        char *pEnd = nullptr;
        const float f = std::strtof(s.c_str(), &pEnd);
        // The whole text has to be a number: a second result, nil or a quoted string leaves pEnd
        // short of the end and fails. An empty text passes and reads 0, so the chunk must not
        // forget its return.
        EXPECT_EQ(*pEnd, '\0') << s;
        return f;
    }
    std::unique_ptr<VelmoTest::ScriptWorld> w;
};

// 10 x 0.01f is halfway between two floats and rounds to even: the expected values follow the
// same steps, never 0.1
TEST_F(HUDListTest, PercentsAreStoredAsFloats)
{
    // Same steps as the setter: widen 0.01f to double, multiply, narrow once at the end. The
    // product is about 0.0999999978, and the float it rounds to is about 0.099999994, one step
    // below 0.1f.
    const float fStored = float(10.0 * double(0.01f));
    // Holds the premise of the test: were the two equal, a setter that divided by 100 would pass
    // unnoticed.
    ASSERT_NE(fStored, 0.1f);
    // The getter's way back, also through double. The stored value comes to about 9.999999 and not
    // 10, so a comparison with 10 would fail.
    const float fRead = float(double(fStored) * 100.0);
    EXPECT_EQ(Number("local l = hud.newComponent(__handle(3), 3, 'l') hud.setListItemsHeight(l, 10) return hud.getListItemsHeight(l)"), fRead);
    EXPECT_EQ(Tagged("l")->ListGetItemsHeight(), fStored);
    // 33.3f is a float before it meets the double factor, because the number arrives in the setter
    // as a float. With 33.3 as a double the last bit could differ.
    const float fWidth = float(33.3f * double(0.01f));
    // Column 0 is there from the start, as a fresh list has one column. The three setters share
    // the same percent scale, so two expected values serve for all the checks.
    EXPECT_EQ(Number("local l = hud.getComponent(__handle(3), 'l') hud.setListColumnWidthAt(l, 0, 33.3) hud.setListVerticalScrollBarWidth(l, 10) "
                     "hud.setListVerticalScrollBarArrowHeight(l, 33.3) return hud.getListColumnWidthAt(l, 0)"), float(double(fWidth) * 100.0));
    EXPECT_EQ(Tagged("l")->ListGetColumnWidth(0), fWidth);
    EXPECT_EQ(Tagged("l")->ListGetVScrollBarWidth(), fStored);
    EXPECT_EQ(Tagged("l")->ListGetVScrollBarArrowsHeight(), fWidth);
}

// 20 items of height 10: range about 0.5. 50 -> about 0.25 stored, 50 read within a float step;
// 150 -> the end; -10 -> the start
TEST_F(HUDListTest, ScrollPositionIsAPercentageOfTheRange)
{
    // A height of 10 is a tenth of the list, so 20 rows are twice as tall as the list and half of
    // their length is out of sight, hence a range of 0.5. Had the rows fitted, the position would
    // read 0 whatever was set.
    w->Call("local l = hud.newComponent(__handle(3), 3, 'l') for i = 1, 20 do hud.addListItem(l, 'x') end hud.setListItemsHeight(l, 10)");
    HUDElement *l = Tagged("l");
    ASSERT_NE(l, nullptr);
    // Kept as the engine computed it, because the row for 150 must stop at this very end and 0.5
    // is only approximate.
    const float R = l->ListGetVScrollRange();
    EXPECT_NEAR(R, 0.5f, 1e-6f);
    // 50 percent of a range of 0.5 is 0.25. 150 is held to the whole range and reads back as 100;
    // -10 is held to 0. The last row leaves the list at 0, which the smooth scrolling part below
    // starts from.
    const struct { float fIn, fStored, fRead; } aRows[] = { { 50.0f, 0.25f, 50.0f }, { 150.0f, R, 100.0f }, { -10.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, 0.0f } };
    for (const auto &r : aRows)
    {
        SCOPED_TRACE(r.fIn);
        const float f = Number("local l = hud.getComponent(__handle(3), 'l') hud.setListVerticalScrollPos(l, " + std::to_string(r.fIn) +
                               ") return hud.getListVerticalScrollPos(l)");
        EXPECT_NEAR(l->ListGetVScrollPos(), r.fStored, 1e-6f);
        // Without smooth scrolling the position jumps, so target and position agree right after
        // the call.
        EXPECT_EQ(l->ListGetVScrollTargetPos(), l->ListGetVScrollPos());
        // The allowance grows with the value: 1.2e-7 is about one float step relative to 1, so 50
        // may be off by 50 x 2 x 1.2e-7 = 1.2e-5. For the rows that read 0 it shrinks to 1e-30,
        // which in effect demands 0.
        EXPECT_NEAR(f, r.fRead, r.fRead * 2.0f * 1.2e-7f + 1e-30f);
    }
    // Smooth scrolling: the target moves, the position stays until the HUD steps it
    l->ListSetVScrollVelocity(0.5f);
    // Reads the position in the same chunk as the set, before anything steps the list, so 0 is the
    // old position.
    const float fOld = Number("local l = hud.getComponent(__handle(3), 'l') hud.enableListSmoothScrolling(l, true) "
                              "hud.setListVerticalScrollPos(l, 50) return hud.getListVerticalScrollPos(l)");
    EXPECT_EQ(fOld, 0.0f);
    EXPECT_EQ(l->ListGetVScrollVelocity(), 0.0f);
    EXPECT_NEAR(l->ListGetVScrollTargetPos(), 0.25f, 1e-6f);
    // The step depends on real time passed, so each try sleeps first. The loop ends at the first
    // movement, and five tries without one fall through to the EXPECT_GT below.
    for (int i = 0; i < 5 && l->ListGetVScrollPos() == 0.0f; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        l->ListUpdateVScrollPos();
    }
    EXPECT_GT(l->ListGetVScrollPos(), 0.0f);
    // The first step may reach the target but must not go past it; 1e-6 allows for the rounding in
    // 0.25.
    EXPECT_LE(l->ListGetVScrollPos(), 0.25f + 1e-6f);
}

// Top, middle, bottom in order: true when at least one was set or removed
TEST_F(HUDListTest, ScrollBarImageTriples)
{
    w->Call("local l = hud.newComponent(__handle(3), 3, 'l')");
    HUDElement *l = Tagged("l");
    ASSERT_NE(l, nullptr);
    // Writes the eight slots in index order, each name followed by a space, which is why the
    // expected strings end in one. Comparing all slots after each call also shows the ones that
    // should not have moved.
    auto Images = [&]( ) {
        std::string s;
        for (uint8_t i = 0; i < HUDElement::kScrollImageCount; ++i) s += Name(l->ListGetScrollBarImage(i)) + " ";
        return s;
    };
    // The rows build on each other, so moving one changes what the later ones expect. In a call
    // 'Nope' leaves its slot, while '' and nil clear it: the fifth row removes foreground top and
    // bottom and keeps Icon2 in the middle. One slot set or cleared is enough for true; the second
    // row touches none and gives false.
    const struct { const char *pCall, *pResult, *pImages; } aRows[] = {
        // slots: arrow top, arrow bottom, background top, middle, bottom, foreground top, middle, bottom
        { "setListScrollBarBackgroundImages(l, 'Nope', 'Icon', 'Nope')", "true", "- - - Icon - - - - " },
        { "setListScrollBarBackgroundImages(l, 'Nope', 'Nope', 'Nope')", "false", "- - - Icon - - - - " },
        { "setListScrollBarForegroundImages(l, 'Icon', 'Icon2', 'Icon')", "true", "- - - Icon - Icon Icon2 Icon " },
        { "setListScrollBarArrowImages(l, 'Icon2', 'Nope')", "true", "Icon2 - - Icon - Icon Icon2 Icon " },
        { "setListScrollBarForegroundImages(l, '', 'Nope', nil)", "true", "Icon2 - - Icon - - Icon2 - " },
        { "setListScrollBarBackgroundImages(l, '', '', '')", "true", "Icon2 - - - - - Icon2 - " },
        { "setListScrollBarArrowImages(nil, 'Icon', 'Icon')", "false", "Icon2 - - - - - Icon2 - " },
    };
    for (const auto &r : aRows)
    {
        EXPECT_EQ(w->Call(std::string("local l = hud.getComponent(__handle(3), 'l') return hud.") + r.pCall), r.pResult) << r.pCall;
        EXPECT_EQ(Images(), r.pImages) << r.pCall;
    }
    // Colours of the bar: no getters in the package
    w->Call("local l = hud.getComponent(__handle(3), 'l') hud.setListScrollBarBackgroundColor(l, 1, 2, 3, 4) "
            "hud.setListScrollBarForegroundColor(l, 5, 6, 7, 8) hud.setListScrollBarArrowColor(l, 300, 0, 0, 255)");
    // Red is the highest byte and alpha the lowest, so 1, 2, 3, 4 packs to 0x01020304. For the
    // arrow, 300 keeps its low 8 bits, 300 - 256 = 44 = 0x2C.
    EXPECT_EQ(l->ListGetScrollBarBackgroundColor().GetR8G8B8A8(), 0x01020304u);
    EXPECT_EQ(l->ListGetScrollBarForegroundColor().GetR8G8B8A8(), 0x05060708u);
    EXPECT_EQ(l->ListGetScrollBarArrowColor().GetR8G8B8A8(), 0x2C0000FFu);
}

// A cell refuses a child of another tree, the list itself and its ancestors; a replaced child
// stays alive at the top level; removing the item destroys its child
TEST_F(HUDListTest, ItemChildren)
{
    // p contains l, which makes p the ancestor to be refused, and 'o' lives in the tree of user 1.
    // The label is given an item too, to try a cell on a component that is no list. c1 and c2
    // start at the top level.
    const std::string sSetup = "local H, u = hud, __handle(3) local p = H.newComponent(u, 1, 'p') local l = H.newComponent(u, 3, 'l') "
                               "H.setComponentContainer(l, p) H.addListItem(l, 'a') H.newComponent(u, 4, 'c1') H.newComponent(u, 4, 'c2') "
                               "H.newComponent(application.getUser(1), 4, 'o') local lab = H.newComponent(u, 4, 'lab') H.addListItem(lab, 'x')";
    ASSERT_EQ(w->Call(sSetup), "");
    // Lua locals end with their chunk, so each later call starts with this text to get its handles
    // again by tag.
    const std::string sGet = "local H, u = hud, __handle(3) local l, c1, c2, p, lab = H.getComponent(u, 'l'), H.getComponent(u, 'c1'), "
                             "H.getComponent(u, 'c2'), H.getComponent(u, 'p'), H.getComponent(u, 'lab') "
                             "local o = H.getComponent(application.getUser(1), 'o') ";
    // In order: c1 goes in; 'o' is of another tree; l would hold itself; p would end up inside its
    // own descendant; item 5 does not exist; the label has no cell; nil has no list. The last
    // result shows that the accepted child now has the list as its container.
    EXPECT_EQ(w->Call(sGet + "return H.setListItemChildAt(l, 0, 0, c1), H.setListItemChildAt(l, 0, 1, o), H.setListItemChildAt(l, 0, 1, l), "
                             "H.setListItemChildAt(l, 0, 1, p), H.setListItemChildAt(l, 5, 0, c2), H.setListItemChildAt(lab, 0, 0, c2), "
                             "H.setListItemChildAt(nil, 0, 0, c2), H.getComponentTag(H.getComponentContainer(c1))"),
              "true, false, false, false, false, false, false, \"l\"");
    HUDElement *l = Tagged("l");
    EXPECT_EQ(l->ListGetItemChildAt(0, 0), Tagged("c1"));
    EXPECT_EQ(l->ListGetItemChildAt(0, 1), nullptr);
    // c2 was refused three times and must still be at the top level, not half attached.
    EXPECT_EQ(Tagged("c2")->GetParent(), nullptr);
    // Replacing detaches the old child, which lives on
    EXPECT_EQ(w->Call(sGet + "return H.setListItemChildAt(l, 0, 0, c2), H.getComponentContainer(c1), H.getComponentTag(H.getComponentContainer(c2))"),
              "true, nil, \"l\"");
    // Looked up again by tag, because a child destroyed by the replacement would be gone from the
    // tree.
    ASSERT_NE(Tagged("c1"), nullptr);
    EXPECT_EQ(Tagged("c1")->GetParent(), nullptr);
    // Nil empties the cell and keeps the child
    EXPECT_EQ(w->Call(sGet + "local r = H.setListItemChildAt(l, 0, 0, nil) H.setListItemChildAt(l, 0, 0, c2) H.removeListItemAt(l, 0) "
                             "return r, H.getComponent(u, 'c2'), H.getComponentType(c2), H.getComponent(u, 'c1') ~= nil, H.getListItemCount(l)"),
              "true, nil, nil, true, 0");
    EXPECT_EQ(Tagged("c2"), nullptr);
}

// Selecting all in single selection is one pass: the result matches item-by-item selection for
// every pattern of selected and disabled items over four items
TEST_F(HUDListTest, SelectAllInSingleSelectionMatchesItemByItem)
{
    // Eight bits make 256 patterns: the low four say which items are selected, the high four which
    // are disabled. Pattern 130 is 128 + 2, so item 1 is selected and item 3 disabled. Each
    // pattern runs with toggling off and on.
    for (uint32_t iPattern = 0; iPattern < 256; ++iPattern)
        for (int iToggle = 0; iToggle < 2; ++iToggle)
        {
            // Two lists with the same history: a gets the one-pass call, b the four single calls
            // it must equal.
            HUDElement *a = Tree()->CreateElement(HUDElement::kComponentTypeList, nullptr);
            HUDElement *b = Tree()->CreateElement(HUDElement::kComponentTypeList, nullptr);
            ASSERT_TRUE(a && b);
            for (HUDElement *e : { a, b })
            {
                for (uint32_t i = 0; i < 4; ++i) e->ListAddItem(String("x"));
                // Selected while the list still allows several, since single selection would keep
                // just one of them. The disabling comes after, as a disabled item refuses to be
                // selected.
                for (uint32_t i = 0; i < 4; ++i) if (iPattern & (1u << i)) e->ListSelectItemAt(i, true);   // before single selection
                for (uint32_t i = 0; i < 4; ++i) if (iPattern & (16u << i)) e->ListSetItemSelectionDisabledAt(i, true);
                e->ListEnableSingleSelection(true);
                e->ListEnableSingleSelectionToggling(iToggle != 0);
            }
            // No fixed result is written down: the item-by-item calls, in rising order, are the
            // definition that the one pass has to meet.
            a->ListSelectAllItems(true);
            for (uint32_t i = 0; i < 4; ++i) b->ListSelectItemAt(i, true);
            for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(a->ListIsItemSelected(i), b->ListIsItemSelected(i)) << iPattern << " " << iToggle << " item " << i;
            // Without this and the next line the tree would gather 256 x 2 x 2 = 1024 lists by the
            // end.
            Tree()->DestroyElement(a);
            Tree()->DestroyElement(b);
        }
}

// The package object and a hand transcription of every hud constant: runs of consecutive values
// from a first value; "!" marks a hidden constant, "=" one that repeats the value before it
struct ConstantRun { int iFirst; const char *pNames; };
// A run counts up from iFirst, so the first one gives kComponentTypeContainer 1 and
// kComponentTypeProgress 8. A gap in the values starts a new run, as with 11 and 14. In the
// commands '=' keeps three names on the value 3, and kCommandTypeSetVisible goes on with 4. When a
// name has both marks '=' stands first, because the parser looks for it first. Inserting a name in
// the middle shifts the values after it in its run.
const ConstantRun aConstantRuns[] = {
    { 1,  "kComponentTypeContainer kComponentTypeButton kComponentTypeList kComponentTypeLabel kComponentTypePicture "
          "kComponentTypeEdit kComponentTypeMovie kComponentTypeProgress" },
    { 11, "kComponentTypeSlider kComponentTypeRenderMap" }, { 14, "kComponentTypePixelMap kComponentTypeCheck" },
    { 1,  "kAddressingModeClamp" }, { 0, "kAddressingModeRepeat" }, { 3, "kFilteringModeNearestNoMipmaps kFilteringModeBilinearNoMipmaps" },
    { 1,  "!kEventTypeKeyUp !kEventTypeKeyDown !kEventTypeKeyRight !kEventTypeKeyLeft kEventTypeMouseEnter kEventTypeMouseLeave "
          "kEventTypeGainFocus kEventTypeLooseFocus" },
    { 0,  "kFillModeSolid !kFillModeHorizontalGradient !kFillModeVerticalGradient" },
    { 0,  "kBlendModeDefault kBlendModeModulate kBlendModeAdd" }, { 0, "kShapeTypeRectangle kShapeTypeRoundRectangle kShapeTypeEllipsoid" },
    { 0,  "!kUnitTypePercents !kUnitTypePixels" }, { 0, "kKeyUp kKeyDown kKeyRight kKeyLeft" },
    { 0,  "kOriginCenter kOriginLeft kOriginRight kOriginTop kOriginBottom kOriginTopLeft kOriginTopRight kOriginBottomLeft kOriginBottomRight" },
    { 0,  "kWaveTypeConstant kWaveTypeSinus kWaveTypeTriangle kWaveTypeSquare kWaveTypeSawtooth kWaveTypeSawtoothInv kWaveTypeSinusNoise" },
    { 0,  "kCursorShapeDefault kCursorShapeNone kCursorShapeHandPointing" }, { 5, "kCursorShapeCross kCursorShapeWaiting kCursorShapeIBeam" },
    { 0,  "kAlignCenter kAlignLeft kAlignRight kAlignJustify kAlignTop" }, { 0, "kCaseVariable kCaseFixed" },
    { 0,  "kEncodingASCII kEncodingUTF8" }, { 0, "kDirectionLeftToRight kDirectionRightToLeft" },
    { 0,  "kProgressTypeLeftToRight kProgressTypeRightToLeft kProgressTypeBottomToTop kProgressTypeTopToBottom" },
    { 0,  "kSliderTypeLeftToRight kSliderTypeRightToLeft kSliderTypeBottomToTop kSliderTypeTopToBottom" },
    { 1,  "!kRuntimeValueLastClickedZoneObject !kRuntimeValueLastClickedZoneID !kRuntimeValueLastClickedScreenPointX "
          "!kRuntimeValueLastClickedScreenPointY !kRuntimeValueCurrentUserMainObject kRuntimeValueCurrentUserMainCamera "
          "kRuntimeValueCallArgument0 kRuntimeValueCallArgument1 kRuntimeValueCallArgument2 kRuntimeValueCallArgument3 "
          "!kRuntimeValueCurrentCursorScreenPointX !kRuntimeValueCurrentCursorScreenPointY kRuntimeValueCurrentUser "
          "kRuntimeValueRegister0 kRuntimeValueRegister1 kRuntimeValueRegister2 kRuntimeValueRegister3" },
    { 1,  "kInterpolatorTypeLinear kInterpolatorTypePower2 kInterpolatorTypePower3 kInterpolatorTypePower4 kInterpolatorTypeRoot2 "
          "kInterpolatorTypeRoot3 kInterpolatorTypeRoot4 kInterpolatorTypeSpring1 kInterpolatorTypeSpring2 kInterpolatorTypeSpring3 "
          "kInterpolatorTypeSpring4 kInterpolatorTypeSpring5 kInterpolatorTypeSpring6" },
    { 1,  "!kCommandTypeSetViewMode kCommandTypeCallAction !kCommandTypeSendMetaEvent =!kCommandTypeSendMetaEventToObject "
          "=!kCommandTypeSendEventToObject kCommandTypeSetVisible kCommandTypeSetActive kCommandTypeSetFocus kCommandTypeSetPosition "
          "kCommandTypeSetSize kCommandTypeSetOpacity kCommandTypeInterpolatePosition kCommandTypeInterpolateSize "
          "kCommandTypeInterpolateOpacity kCommandTypeSleep kCommandTypeSetCursorVisible kCommandTypeStartTimer kCommandTypePauseTimer "
          "kCommandTypeStopTimer kCommandTypeSetCursorPosition kCommandTypePlayMovie kCommandTypePauseMovie kCommandTypeStopMovie "
          "kCommandTypeInterpolateProgressValue !kCommandTypeSendMetaEventToUser =kCommandTypeSendEventToUser kCommandTypeStopAction "
          "kCommandTypePlaySound kCommandTypeSetBackgroundColor kCommandTypeSetForegroundColor kCommandTypeSetBorderColor "
          "kCommandTypeSetLabelText kCommandTypeSetBackgroundImage kCommandTypeInterpolateBackgroundColor "
          "kCommandTypeInterpolateForegroundColor kCommandTypeInterpolateBorderColor kCommandTypeSetButtonText kCommandTypeSetEditText "
          "kCommandTypeEnterModalMode kCommandTypeLeaveModalMode kCommandTypeSetCheckText kCommandTypeSetCheckState "
          "kCommandTypeMatchScreenSpaceCenter kCommandTypeMatchScreenSpaceBottomLeftCorner kCommandTypeMatchScreenSpaceTopLeftCorner "
          "kCommandTypeMatchScreenSpaceBottomRightCorner kCommandTypeMatchScreenSpaceTopRightCorner kCommandTypeInterpolateWidth "
          "kCommandTypeInterpolateHeight kCommandTypeSetWidth kCommandTypeSetHeight kCommandTypeMatchScreenSpaceWidth "
          "kCommandTypeMatchScreenSpaceHeight kCommandTypeCopyEditTextToRegister kCommandTypeCopyTagToRegister "
          "kCommandTypeCopyCheckStateToRegister kCommandTypeCopyListItemTextToRegister kCommandTypeCopyListLastSelectedItemToRegister "
          "kCommandTypeCopyProgressValueToRegister kCommandTypeCopySliderValueToRegister kCommandTypeSetRotation "
          "kCommandTypeInterpolateRotation kCommandTypeSetBackgroundImageUVOffset kCommandTypeSetBackgroundImageUVScale "
          "kCommandTypeStopSound kCommandTypePauseSound kCommandTypeResumeSound kCommandTypePlaySoundLoop kCommandTypeRotate "
          "kCommandTypeRestart kCommandTypeFinishAction" },
};

// The package belongs to the API object passed in, so that object must outlive the pointer. Gives
// null if no package has the name, which both callers assert against.
const ScriptAPIPackage *HudPackage( const AIScriptAPI &o )
{
    for (uint32_t i = 0; i < o.GetPackageCount(); ++i)
        if (strcmp(o.GetPackageAt(i)->GetName(), "hud") == 0) return o.GetPackageAt(i);
    return nullptr;
}

// Turns the runs into a map from name to value and hidden flag, then strikes out a name for each
// record of the package. Equal counts and a strike for each record together prove that the two
// sets are the same.
TEST(HUDPackageTest, ConstantsMatchTheTranscription)
{
    std::map<std::string, std::pair<int, bool>> mWanted;
    for (const ConstantRun &r : aConstantRuns)
    {
        // Names are split at white space, which is why the string pieces in the table above end in
        // a space where they continue on the next line.
        std::istringstream in(r.pNames);
        std::string s;
        // One below the first value, because a name without '=' raises v before it is used: for 11
        // the count starts at 10, and kComponentTypeSlider gets 11.
        int v = r.iFirst - 1;
        while (in >> s)
        {
            // '=' has to be stripped before the test for '!', or a name that carries both would
            // lose its hidden mark.
            if (s[0] == '=') s.erase(0, 1); else ++v;
            const bool bHidden = s[0] == '!';
            if (bHidden) s.erase(0, 1);
            // emplace reports false for a name that is already there, so a name listed twice fails
            // here instead of silently keeping its first value.
            EXPECT_TRUE(mWanted.emplace(s, std::make_pair(v, bHidden)).second) << s;
        }
    }
    ASSERT_EQ(mWanted.size(), 181u);
    const AIScriptAPI oAPI;
    const ScriptAPIPackage *p = HudPackage(oAPI);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->GetConstantCount(), 181u);
    uint32_t iHidden = 0;
    for (uint32_t i = 0; i < p->GetConstantCount(); ++i)
    {
        const ScriptAPIConstant *c = p->GetConstantAt(i);
        const auto it = mWanted.find(c->pName);
        // Has to be an ASSERT: the lines below dereference the iterator, which is not allowed for
        // end().
        ASSERT_NE(it, mWanted.end()) << c->pName;
        EXPECT_EQ(c->iType, uint32_t(ScriptAPIConstant::kTypeNumber)) << c->pName;
        EXPECT_EQ(c->uValue.fNumber, float(it->second.first)) << c->pName;
        EXPECT_EQ(c->bHidden != 0, it->second.second) << c->pName;
        iHidden += c->bHidden != 0;
        // Once erased, a second record of the same name finds nothing and fails the ASSERT above.
        mWanted.erase(it);
    }
    // 4 key events, 2 gradients, 2 units, 7 runtime values and 5 commands carry the mark.
    EXPECT_EQ(iHidden, 20u);
}

// Checks the records for a callable, a unique name and the right hidden flag, then a handful for
// the names of their results and parameters. The totals 362 and 22 are fixed numbers, so adding a
// function to the package means changing this test too.
TEST(HUDPackageTest, FunctionRecordsAndHiddenOnes)
{
    const AIScriptAPI oAPI;
    const ScriptAPIPackage *p = HudPackage(oAPI);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->GetName(), "hud");
    EXPECT_STREQ(p->GetDescription(), "");
    ASSERT_EQ(p->GetFunctionCount(), 362u);
    // The full list of names that must be hidden. The comparison below works in both directions: a
    // record named here must carry the flag and a record not named here must not.
    const std::set<std::string> sHidden = {
        "checkValidity", "setInitialAction", "setDefaultOnKeyUpAction", "setDefaultOnKeyDownAction",
        "setDefaultHilightedBackgroundColor", "setDefaultHilightedForegroundColor", "setDefaultHilightedBorderColor",
        "setDefaultFocusedBackgroundColor", "setDefaultFocusedForegroundColor", "setDefaultFocusedBorderColor",
        "setDefaultClickedBackgroundColor", "setDefaultClickedForegroundColor", "setDefaultClickedBorderColor",
        "setComponentPositionUnits", "setComponentSizeUnits", "setLabelIcon", "setMovieOnStopAction",
        "setDefaultOnClickAction", "setDefaultOnClickedAction", "getListItemChildAt", "setListIconsHeight", "removeListColumnAt",
    };
    // A set swallows a repeated entry, so the count shows a name typed twice or left out.
    ASSERT_EQ(sHidden.size(), 22u);
    std::set<std::string> sSeen;
    for (uint32_t i = 0; i < p->GetFunctionCount(); ++i)
    {
        const ScriptAPIFunction *f = p->GetFunctionAt(i);
        ASSERT_NE(f->pFunction, nullptr) << f->pName;
        EXPECT_TRUE(sSeen.insert(f->pName).second) << f->pName;
        EXPECT_EQ(f->bHidden != 0, sHidden.count(f->pName) == 1) << f->pName;
    }
    // The records of lists and sliders with their result and parameter names
    const struct { const char *pName, *pResults, *pParameters; } aRows[] = {
        { "addListItem", "nIndex", "hComponent, sText" },
        { "getListItemChildAt", "hChild", "hComponent, nItem, nColumn" },
        { "setListColumnTextAlignmentAt", "", "hComponent, nColumn, kHAlignment, kVAlignment" },
        { "setListItemsBackgroundImage", "bOK", "hComponent, sImage" },
        { "getListItemsForegroundColorSelected", "nRed, nGreen, nBlue, nAlpha", "hComponent" },
        { "setListScrollBarArrowImages", "bOK", "hComponent, sTop, sBottom" },
        { "getSliderRange", "nRangeMin, nRangeMax", "hComponent" },
        { "setSliderOnChangedAction", "", "hComponent, hAction" },
    };
    for (const auto &r : aRows)
    {
        const ScriptAPIFunction *f = nullptr;
        // Stops at the first match through the test of f in the loop condition; a name that is not
        // found leaves f null for the ASSERT.
        for (uint32_t i = 0; i < p->GetFunctionCount() && !f; ++i) if (strcmp(p->GetFunctionAt(i)->pName, r.pName) == 0) f = p->GetFunctionAt(i);
        ASSERT_NE(f, nullptr) << r.pName;
        // An empty text means the record names no result, as for the two setters in the table that
        // have one.
        EXPECT_STREQ(f->pResultNames, r.pResults) << r.pName;
        EXPECT_STREQ(f->pParameterNames, r.pParameters) << r.pName;
    }
}

} // namespace
