/*
 * Checks the HUDTemplate resource: its tables of element, action and timer descriptions, the
 * resources that descriptions hold, and reading and writing the binary format in versions 0 to 12.
 * Templates are either built in memory or loaded through the resource factory from files placed in
 * a sandbox. Test doubles replace textures, fonts, movies and maps, so loading them depends on
 * nothing but their names. Expected files are typed as hex or produced by a record writer, and
 * damaged ones are put together section by section. The fixture expects no loaded resource at the
 * end, so each test must release what it gets.
 */
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTemplate.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXFont.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"
#include "support/ByteWriter.h"
#include "support/HUDTemplateWriter.h"
#include "support/ResourceSandbox.h"
#include "support/StringPools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;
using VelmoTest::HUDElementRecord;
using VelmoTest::HUDTemplateRecords;
using VelmoTest::HUDTemplateWriter;
using VelmoTest::ResourceSandbox;
typedef HUDTemplate::ElementDesc Desc;

namespace {

// Resources of every type a template holds: they load unless their name holds "Missing", report
// themselves modified on demand, and a font reports one texture of its own.
bool Loads( const Resource *p ) { return std::string(p->GetName().GetSafeBuffer()).find("Missing") == std::string::npos; }
// Names of the doubles that answer as modified. A test fills it by hand, and the fixture empties
// it before each test.
std::set<std::string> aModified;
bool Modified( const Resource *p ) { return aModified.count(p->GetName().GetSafeBuffer()) != 0; }

// Produces a class and the matching Create function that the factory is given. Release deletes the
// object through a pointer to its own class once the last reference is dropped.
#define VELMO_TEST_RESOURCE(Name, Base)                                                                 \
    class Name : public Base                                                                            \
    {                                                                                                   \
    public:                                                                                             \
        bool Load( ) override               { return Loads(this); }                                     \
        bool HasBeenModified( ) const override { return Modified(this); }                               \
        void Release( ) override            { if (DropReference()) { Name *p = this; Memory::Delete(p); } } \
    };                                                                                                  \
    Resource *Create##Name( ) { return Memory::New<Name>(); }
VELMO_TEST_RESOURCE(TestTexture, GFXTexture)
VELMO_TEST_RESOURCE(TestMovie, MOVMovie)
VELMO_TEST_RESOURCE(TestRenderMap, GFXRenderMap)
VELMO_TEST_RESOURCE(TestPixelMap, GFXPixelMap)
#undef VELMO_TEST_RESOURCE

class TestFont : public GFXFont
{
public:
    // Written out by hand since the font has to report a texture of its own, which the macro
    // doesn't provide for.
    bool Load( ) override                   { return Loads(this); }
    bool HasBeenModified( ) const override  { return Modified(this); }
    void Release( ) override                { if (DropReference()) { TestFont *p = this; Memory::Delete(p); } }
    // Reports one texture named after the font: "Font" gives "Font.glyphs". The flag that asks for
    // modified resources only is left unnamed and ignored, so the texture is reported in such a
    // search as well.
    bool SearchReferencedResources( Type e, Array<ResourceRef, 0> &a, bool, bool bDeep ) const override
    {
        // Noted before the type is tested, so a search that gets nothing from this font still
        // leaves an entry.
        aDeepSeen.push_back(bDeep);
        if (e != kTypeTexture && uint32_t(e) != 0x7FFFFFFFu) return false;
        const ResourceRef o(kTypeTexture, GetName() + String(".glyphs"));
        // A texture already in the list isn't added again and doesn't count as found.
        if (a.Contains(o)) return false;
        a.Add(o);
        return true;
    }
    // Static, so it is shared by all fonts, can be written from the const search, and outlives any
    // one font. The fixture clears it.
    static std::vector<bool> aDeepSeen;
};
std::vector<bool> TestFont::aDeepSeen;
Resource *CreateTestFont( ) { return Memory::New<TestFont>(); }

// The destructor walks this list to take the doubles out of the factory. A type added in the
// constructor has to be added here too.
const uint32_t kDoubledTypes[] = { Resource::kTypeTexture, Resource::kTypeFont, Resource::kTypeMovie, Resource::kTypeRenderMap, Resource::kTypePixelMap };

// Turns typed hex digits into the bytes of a file; the blanks between the groups are only for
// reading.
std::string Hex( const char *p ) { return ByteWriter().Hex(p).String(); }

class HUDTemplateTest : public ::testing::Test
{
protected:
    // The doubles have to be in place before the first template loads, because names stored in a
    // file are turned into resources through the factory during the load.
    HUDTemplateTest( )
    {
        ResourceFactory::SetCreateFunction(Resource::kTypeTexture, CreateTestTexture);
        ResourceFactory::SetCreateFunction(Resource::kTypeFont, CreateTestFont);
        ResourceFactory::SetCreateFunction(Resource::kTypeMovie, CreateTestMovie);
        ResourceFactory::SetCreateFunction(Resource::kTypeRenderMap, CreateTestRenderMap);
        ResourceFactory::SetCreateFunction(Resource::kTypePixelMap, CreateTestPixelMap);
        aModified.clear();
        TestFont::aDeepSeen.clear();
        oBox.Tree().AddFolder("Resources/HUD");
    }
    // The sandbox is a member and still exists while this body runs. A count other than zero means
    // that the test, or a slot in a template, kept a reference. The create functions are reset
    // only after that check.
    ~HUDTemplateTest( ) override
    {
        EXPECT_EQ(oBox.LoadedCount(), 0u);
        for (uint32_t t : kDoubledTypes) ResourceFactory::SetCreateFunction(t, nullptr);
    }

    // Loaded through the factory: names stored in the file resolve behind the pack part of sName
    HUDTemplate *Load( const std::string &sName, const std::string &sBytes )
    {
        // Places the file and then asks the factory for it. The result is null when the load
        // fails; otherwise the caller owns a reference.
        oBox.AddResourceFile(Resource::kTypeHUDTemplate, sName, sBytes);
        return static_cast<HUDTemplate *>(oBox.Factory().GetResource(Resource::kTypeHUDTemplate, String(sName.c_str())));
    }
    // An empty, named template that nothing has loaded yet
    HUDTemplate *Make( const char *pName )
    {
        // The name is what Load, Save and Reload use to find the file, so these can be called
        // later on the empty template. The caller releases it.
        return static_cast<HUDTemplate *>(oBox.Factory().CreatePersistantResource(Resource::kTypeHUDTemplate, String(pName)));
    }
    template<class T> T *Get( uint32_t iType, const char *pName )
    {
        return static_cast<T *>(oBox.Factory().GetResource(iType, String(pName)));
    }
    // Tags in table order, so comparing the whole vector checks both the content and the sorting.
    static std::vector<std::string> Tags( const HUDTemplate *p )
    {
        std::vector<std::string> a;
        for (uint32_t i = 0; i < p->GetElementCount(); ++i) a.push_back(p->GetElementTagAt(i)->GetSafeBuffer());
        return a;
    }
    // A null resource gives a text of its own, so a failed check prints something readable and
    // doesn't crash.
    static std::string Name( const Resource *p ) { return p ? p->GetName().GetSafeBuffer() : "(null)"; }
    static std::string S( const String &s ) { return s.GetSafeBuffer(); }
    static std::vector<std::string> Warnings( ) { return ResourceSandbox::aWarnings; }
    // Compares the whole text of a warning, not a part of it. Other warnings in the list don't
    // matter.
    static bool Warned( const std::string &s )
    {
        for (const std::string &w : ResourceSandbox::aWarnings) if (w == s) return true;
        return false;
    }

    ResourceSandbox oBox;
};

// ---------------------------------------------------------------------------------------------
// Hand-typed files

// Version 0: initial action "go"; label "t"; action "a" with the lines "x", "" and "y"; timer "k"
const char *const kVersion0 =
    "03000000 4E6358 00"
    "06000000 02000000 676F"
    "4F000000 01000000"
        "01000000 74  04  00000000  03000000"                       // tag, kind, parent, flags
        "0000003F 000080BE  0000803F 00000040  00000000 00000000"   // position, size, rotation, reserved
        "FF 01 02 07"                                               // opacity, fill, shape, z-order
        "44332211 DDCCBBAA FF000000  00000000"                      // colours, background image
        "02000000 4869  0000003F 00000000  01 02 03"                // label: text, height, spacing, case, alignments
    "17000000 0100  01000000 61  0300 01000000 78 00000000 01000000 79"
    "10000000 0100  01000000 6B  DC050000  01000000 61";

// Version 5: list "l", origin 5, round rectangle factor 0.25, one event tag
const char *const kVersion5 =
    "03000000 4E6358 05"
    "04000000 00000000"
    "73000000 01000000"
        "01000000 6C  03  00000000  01000000  05"
        "00000000 00000000  0000003F 0000003F  00000000 00000000"
        "80 00 00 01  0000803E"
        "00000000 04030201 00000000  00000000"
        "01000000 67 00000000 00000000 00000000"                    // gain focus "g"
        "09 0000003E 00000000 02 00000000 00000000"                 // flags, height, spacing, case, margins
        "00000000  01000000 73  0000003F"                           // font, on-selection-changed "s", items height
    "02000000 0000"
    "02000000 0000";

// Version 12: button "b" with every field set, its action "c" with a note
const char *const kVersion12 =
    "03000000 4E6358 0C"
    "05000000 01000000 69"
    "96000000 01000000"
        "01000000 62  02  01000000 70  7B000080  08"
        "0000803E 0000403F  0000C03F 000080BF  00004040 0000803F"
        "C8 02 03 01 09  0000003F"
        "44332211 88776655 CCBBAA99  01000000 42"
        "0000003F 0000803E  00000040 00008040  00 01"
        "02000000 6731 02000000 6C31 02000000 6531 02000000 7831"
        "02000000 4F4B  0000403F 0000003E 0000803E  01 02 01 02 01"
        "01000000 46  01000000 63  01000000 64"
    "15000000 0100  01000000 63  0100 03000000 3C313E  01000000 6E"
    "02000000 0000";

// What Save writes for it: the reserved float 0, the parent tag that names nothing emptied
const char *const kVersion12Saved =
    "03000000 4E6358 0C"
    "05000000 01000000 69"
    "95000000 01000000"
        "01000000 62  02  00000000  7B000080  08"
        "0000803E 0000403F  0000C03F 000080BF  00004040 00000000"
        "C8 02 03 01 09  0000003F"
        "44332211 88776655 CCBBAA99  01000000 42"
        "0000003F 0000803E  00000040 00008040  00 01"
        "02000000 6731 02000000 6C31 02000000 6531 02000000 7831"
        "02000000 4F4B  0000403F 0000003E 0000803E  01 02 01 02 01"
        "01000000 46  01000000 63  01000000 64"
    "15000000 0100  01000000 63  0100 03000000 3C313E  01000000 6E"
    "02000000 0000";

// A records file with whatever elements, in version 12
std::string File12( std::vector<HUDElementRecord> aElements )
{
    // Only the elements are given; initial action, actions and timers stay as the records have
    // them by default.
    HUDTemplateRecords o;
    o.aElements = std::move(aElements);
    return HUDTemplateWriter::Write(o, 12).String();
}
// Sets what identifies a record and leaves the other fields at the defaults of the record type.
HUDElementRecord Element( const std::string &sTag, uint8_t iKind, const std::string &sParent = "" )
{
    HUDElementRecord e;
    e.sTag = sTag;
    e.iKind = iKind;
    e.sParent = sParent;
    return e;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Model

TEST_F(HUDTemplateTest, DescriptionsByTagInTagOrder)
{
    HUDTemplate *p = nullptr;
    ASSERT_TRUE(HUDTemplate::Create(&p));
    EXPECT_EQ(p->GetType(), Resource::kTypeHUDTemplate);
    EXPECT_TRUE(p->CanBeSaved());

    // The tag is the key of the table and not a field of the description, which is why the tags
    // are read through the template.
    Desc *aa = p->CreateElement("aa", HUDElement::kComponentTypeLabel);
    ASSERT_NE(aa, nullptr);
    aa->iOpacity = 7;
    // A used tag is refused with null, and the description already there keeps its kind and its
    // values, here the opacity 7.
    EXPECT_EQ(p->CreateElement("aa", HUDElement::kComponentTypeButton), nullptr);   // used: the first one stays
    EXPECT_EQ(p->CreateElement("", HUDElement::kComponentTypeButton), nullptr);
    EXPECT_EQ(p->GetElement("aa")->iType, HUDElement::kComponentTypeLabel);
    EXPECT_EQ(p->GetElement("aa")->iOpacity, 7);
    Desc *b = p->CreateElement("b", HUDElement::kComponentTypeList);
    p->CreateElement("ab", HUDElement::kComponentTypePicture);
    // Sorted by length first and by characters second: "b" comes before "aa" although "a" is the
    // lower letter.
    EXPECT_EQ(Tags(p), (std::vector<std::string>{ "b", "aa", "ab" }));            // shorter tags first
    // The pointer from CreateElement still names the same description after another one was added
    // and the table was sorted.
    EXPECT_EQ(p->GetElementAt(0), b);
    // Index 3 is one past the last of three entries. The indexed getters answer null there, so a
    // caller has to test the result.
    EXPECT_EQ(p->GetElementAt(3), nullptr);
    EXPECT_EQ(p->GetElementTagAt(3), nullptr);

    // A new description is all zero but its kind: invisible, inactive, transparent
    EXPECT_FALSE(b->IsVisible());
    EXPECT_FALSE(b->IsActive());
    EXPECT_EQ(b->iOpacity, 0);
    EXPECT_EQ(b->iType, HUDElement::kComponentTypeList);
    EXPECT_EQ(b->fShapeRoundRectangleFactor, 0.0f);
    EXPECT_EQ(b->vBackgroundImageScale.x, 0.0f);
    EXPECT_EQ(b->oListItemsBackgroundColorOdd.GetR8G8B8A8(), 0u);
    for (uint8_t s = 0; s < Desc::kSlotCount; ++s) EXPECT_EQ(b->GetResource(Desc::ResourceSlot(s)), nullptr);

    // Actions and timers: the same rules; their indexed forms stop at the count
    HUDTemplate::ActionDesc *a = p->CreateAction("go");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->aLines.IsEmpty());
    EXPECT_EQ(a->iFlags, 0u);
    // Actions and timers have tables of their own, but refuse used and empty tags like the
    // elements.
    EXPECT_EQ(p->CreateAction("go"), nullptr);
    EXPECT_EQ(p->CreateAction(""), nullptr);
    HUDTemplate::TimerDesc *t = p->CreateTimer("tick");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->iPeriod, 0u);
    EXPECT_EQ(p->CreateTimer("tick"), nullptr);
    EXPECT_EQ(p->GetActionAt(1), nullptr);
    EXPECT_EQ(p->GetTimerAt(1), nullptr);
    EXPECT_EQ(p->GetActionTagAt(1), nullptr);
    // There is no entry 5 in any of the tables, so these calls must change nothing.
    p->RemoveActionAt(5);
    p->RemoveTimerAt(5);
    p->RemoveElementAt(5);
    // Three elements, one action and one timer are still there.
    EXPECT_EQ(p->GetActionCount() + p->GetTimerCount() + p->GetElementCount(), 5u);

    // Removing an action leaves every tag that names it as it is
    b->sListOnSelectionChangedAction = "go";
    t->sOnTickAction = "go";
    p->SetInitialAction("go");
    p->RemoveAction("go");
    // Removing a tag that isn't in the table does nothing.
    p->RemoveAction("none");
    EXPECT_EQ(p->GetAction("go"), nullptr);
    // The references are plain tags, not links. They keep their text, and creating an action "go"
    // again would make them name something once more.
    EXPECT_EQ(S(b->sListOnSelectionChangedAction), "go");
    EXPECT_EQ(S(t->sOnTickAction), "go");
    EXPECT_EQ(S(p->GetInitialAction()), "go");
    p->RemoveTimer("tick");
    EXPECT_EQ(p->GetTimerCount(), 0u);
    p->Release();
}

TEST_F(HUDTemplateTest, FlagSettersAndGetters)
{
    // A description can stand alone, outside any template.
    Desc d(HUDElement::kComponentTypeList);
    // One row per flag: how to set it, how to read it, which word holds it and which bit it is.
    // The pointer has to be to a uint32_t, so list and edit flags are looked at through the copies
    // iList and iEdit, which are refreshed after each change.
    struct Case { std::function<void(bool)> set; std::function<bool()> get; uint32_t *pBits; uint32_t iBit; };
    uint32_t iList = 0, iEdit = 0;
    const Case aCases[] = {
        { [&](bool b) { d.SetVisible(b); },                 [&] { return d.IsVisible(); },                   &d.iFlags, 1u << 0 },
        { [&](bool b) { d.SetActive(b); },                  [&] { return d.IsActive(); },                    &d.iFlags, 1u << 1 },
        { [&](bool b) { d.SetAspectInvariant(b); },         [&] { return d.IsAspectInvariant(); },           &d.iFlags, 1u << 3 },
        { [&](bool b) { d.SetTextAntialiased(b); },         [&] { return d.IsTextAntialiased(); },           &d.iFlags, 1u << 4 },
        { [&](bool b) { d.SetIgnoredByMouse(b); },          [&] { return d.IsIgnoredByMouse(); },            &d.iFlags, 1u << 5 },
        { [&](bool b) { d.SetAdjustedToNearestPixels(b); }, [&] { return d.IsAdjustedToNearestPixels(); },   &d.iFlags, 1u << 6 },
        { [&](bool b) { d.SetExpanded(b); },                [&] { return d.IsExpanded(); },                  &d.iFlags, 1u << 31 },
        { [&](bool b) { d.SetListUseSingleSelection(b); },  [&] { return d.UseListSingleSelection(); },      &iList, 1u << 0 },
        { [&](bool b) { d.SetListUseSmoothScrolling(b); },  [&] { return d.UseListSmoothScrolling(); },      &iList, 1u << 1 },
        { [&](bool b) { d.SetListDisableSelection(b); },    [&] { return d.IsListSelectionDisabled(); },     &iList, 1u << 2 },
        { [&](bool b) { d.SetListUseMouseScrollWheel(b); }, [&] { return d.UseListMouseScrollWheel(); },     &iList, 1u << 3 },
        { [&](bool b) { d.SetListDisableSingleSelectionToggling(b); }, [&] { return d.IsSingleSelectionTogglingDisabled(); }, &iList, 1u << 4 },
        { [&](bool b) { d.SetListUseFingerScrolling(b); },  [&] { return d.UseListFingerScrolling(); },      &iList, 1u << 5 },
        { [&](bool b) { d.SetEditIsSecure(b); },            [&] { return d.IsEditSecure(); },                &iEdit, 1u << 0 },
    };
    for (const Case &c : aCases)
    {
        // From all zero, setting a flag must give its bit and no other.
        d.iFlags = 0; d.iListFlags = 0; d.iEditFlags = 0;
        c.set(true);
        iList = d.iListFlags; iEdit = d.iEditFlags;
        EXPECT_TRUE(c.get()) << c.iBit;
        EXPECT_EQ(*c.pBits, c.iBit);                                // that bit alone
        // Joining the three words shows that the setter didn't touch one of the other two either.
        EXPECT_EQ(d.iFlags | d.iListFlags | d.iEditFlags, c.iBit);
        // From all ones, clearing must take away that bit alone.
        d.iFlags = ~0u; d.iListFlags = 0xFF; d.iEditFlags = 0xFF;
        c.set(false);
        iList = d.iListFlags; iEdit = d.iEditFlags;
        EXPECT_FALSE(c.get()) << c.iBit;
        // Inverts the word to see what was cleared. For bit 2 of the list flags, 0xFB becomes
        // 0x04. The mask 0xFF is needed for the copies: their upper bits are zero and would all
        // turn to ones.
        EXPECT_EQ(~*c.pBits & (c.pBits == &d.iFlags ? ~0u : 0xFFu), c.iBit);
    }
    HUDTemplate::ActionDesc a;
    // Actions use bit 31 for the expanded state, the same bit as elements.
    a.SetExpanded(true);
    EXPECT_EQ(a.iFlags, 1u << 31);
    EXPECT_TRUE(a.IsExpanded());
    a.SetExpanded(false);
    EXPECT_FALSE(a.IsExpanded());
}

// Parents are stored as tags, so a subtree is found by looking for descriptions whose parent tag
// names a removed one, level by level.
TEST_F(HUDTemplateTest, RemovingAnElementTakesItsSubtree)
{
    HUDTemplate *p = Make("Tree");
    //  root - a - a1 - a11        other        orphan's parent "ghost" is not a description
    //       \ b
    for (auto [t, parent] : std::vector<std::pair<const char *, const char *>>{
             { "root", "" }, { "a", "root" }, { "a1", "a" }, { "a11", "a1" }, { "b", "root" }, { "other", "" },
             { "orphan", "ghost" }, { "orphan2", "orphan" } })
        p->CreateElement(t, HUDElement::kComponentTypeContainer)->sParentTag = parent;
    // "a1" names "a" and "a11" names "a1", so three descriptions go. "b" names "root" and stays.
    p->RemoveElement("a");
    EXPECT_EQ(Tags(p), (std::vector<std::string>{ "b", "root", "other", "orphan", "orphan2" }));
    p->RemoveElement("ghost");                                      // not a description: its subtree still goes
    EXPECT_EQ(Tags(p), (std::vector<std::string>{ "b", "root", "other" }));
    // "b" is the only child left under it. "other" has no parent and isn't touched.
    p->RemoveElement("root");
    EXPECT_EQ(Tags(p), (std::vector<std::string>{ "other" }));

    // By index: alone; its children keep a parent tag that names nothing
    p->CreateElement("c", HUDElement::kComponentTypeLabel)->sParentTag = "other";
    // The table is now "c", "other", so index 1 is the parent and not the child.
    p->RemoveElementAt(1);                                          // "other"
    EXPECT_EQ(Tags(p), (std::vector<std::string>{ "c" }));
    EXPECT_EQ(S(p->GetElement("c")->sParentTag), "other");

    // Cycles end: each description of the cycle goes once
    p->RemoveAllElements();
    for (auto [t, parent] : std::vector<std::pair<const char *, const char *>>{
             { "x", "z" }, { "y", "x" }, { "z", "y" }, { "w", "y" }, { "self", "self" }, { "keep", "" } })
        p->CreateElement(t, HUDElement::kComponentTypeContainer)->sParentTag = parent;
    // "z" and "w" hang under "y", "x" under "z", and "y" again under "x". The walk must not go
    // round a second time, and takes four descriptions.
    p->RemoveElement("y");
    EXPECT_EQ(Tags(p), (std::vector<std::string>{ "keep", "self" }));
    // The smallest cycle: a description that is its own parent.
    p->RemoveElement("self");
    EXPECT_EQ(Tags(p), (std::vector<std::string>{ "keep" }));
    p->RemoveAllElements();
    EXPECT_EQ(p->GetElementCount(), 0u);
    p->Release();
}

TEST_F(HUDTemplateTest, CopiesHoldReferencesOfTheirOwn)
{
    HUDTemplate *p = Make("Copies");
    Desc *s = p->CreateElement("source", HUDElement::kComponentTypeList);
    // One resource of its slot's type per slot, each with its own name
    std::vector<Resource *> aHeld;
    // Goes through all slots by number, so a slot added to the table is covered without a change
    // here.
    for (uint8_t i = 0; i < Desc::kSlotCount; ++i)
    {
        const std::string sName = "R" + std::to_string(i);
        // Asking the slot for its type gets a resource that fits it, be it texture, font, movie or
        // map.
        Resource *r = oBox.Factory().GetResource(Desc::GetSlotType(Desc::ResourceSlot(i)), String(sName.c_str()));
        ASSERT_NE(r, nullptr);
        s->SetResource(Desc::ResourceSlot(i), r);
        s->SetResource(Desc::ResourceSlot(i), r);                   // the same one again: no second count
        // One reference is the test's own from GetResource, the other belongs to the slot.
        EXPECT_EQ(r->GetRefCount(), 2u);
        // Keeps the test's reference, so the counts can still be read after the descriptions are
        // gone.
        aHeld.push_back(r);
    }
    s->sLabelText = "text";
    s->sParentTag = "box";
    s->iSliderRangeMax = -3;
    s->oListScrollBarArrowColor.SetR8G8B8A8(0x12345678);
    s->fListVScrollBarArrowsHeight = 0.5f;
    Desc *c = p->CreateElement("copy", HUDElement::kComponentTypeLabel);
    // Gives the target a resource before copying. Copy has to let go of it, and the count checked
    // below would show it if it didn't.
    c->SetBackgroundImage(static_cast<GFXTexture *>(aHeld[Desc::kSlotListItemsBackgroundImage]));
    c->Copy(*s);
    // The kind is copied along with the fields: the label becomes a list.
    EXPECT_EQ(c->iType, HUDElement::kComponentTypeList);
    EXPECT_EQ(S(c->sLabelText), "text");
    EXPECT_EQ(S(c->sParentTag), "box");
    EXPECT_EQ(c->iSliderRangeMax, -3);
    EXPECT_EQ(c->oListScrollBarArrowColor.GetR8G8B8A8(), 0x12345678u);
    EXPECT_EQ(c->fListVScrollBarArrowsHeight, 0.5f);
    // The tag isn't part of the copy. "copy" is shorter than "source" and so comes first.
    EXPECT_EQ(p->GetElementTagAt(0) ? S(*p->GetElementTagAt(0)) : "", "copy");
    // Three holders: the test, the source's slot and the copy's slot. A background reference left
    // over from before the copy would make it four.
    EXPECT_EQ(aHeld[Desc::kSlotListItemsBackgroundImage]->GetRefCount(), 3u);
    // Drops all references of the source. The copy must still hold each resource by itself.
    p->RemoveElement("source");
    for (uint8_t i = 0; i < Desc::kSlotCount; ++i)
    {
        EXPECT_EQ(c->GetResource(Desc::ResourceSlot(i)), aHeld[i]) << int(i);
        EXPECT_EQ(aHeld[i]->GetRefCount(), 2u) << int(i);           // ours and the copy's
    }
    // The typed accessors name the slots of the table
    EXPECT_EQ(c->GetListScrollBarArrowTopImage(), aHeld[Desc::kSlotListScrollBarArrowTopImage]);
    EXPECT_EQ(c->GetListScrollBarForegroundBottomImage(), aHeld[Desc::kSlotListScrollBarForegroundBottomImage]);
    EXPECT_EQ(c->GetMovieClip(), aHeld[Desc::kSlotMovieClip]);
    EXPECT_EQ(c->GetCheckUncheckedIcon(), aHeld[Desc::kSlotCheckUncheckedIcon]);
    EXPECT_EQ(c->GetSliderThumbImage(), aHeld[Desc::kSlotSliderThumbImage]);
    // Setting null gives the reference back, so only the test's is left.
    c->SetMovieClip(nullptr);
    EXPECT_EQ(aHeld[Desc::kSlotMovieClip]->GetRefCount(), 1u);
    // Releasing the template destroys the remaining description, and with it the references in its
    // slots.
    p->Release();
    for (Resource *r : aHeld)
    {
        EXPECT_EQ(r->GetRefCount(), 1u);
        r->Release();
    }
}

TEST_F(HUDTemplateTest, ReferenceSearchWalksTheSlotsInOrder)
{
    HUDTemplate *p = Make("Refs");
    Desc *a = p->CreateElement("a", HUDElement::kComponentTypeLabel);
    Desc *b = p->CreateElement("b", HUDElement::kComponentTypeButton);
    auto *tex = Get<GFXTexture>(Resource::kTypeTexture, "Tex");
    auto *thumb = Get<GFXTexture>(Resource::kTypeTexture, "Thumb");
    auto *font = Get<GFXFont>(Resource::kTypeFont, "Font");
    auto *movie = Get<MOVMovie>(Resource::kTypeMovie, "Movie");
    // The first description fills three slots; the second repeats the two textures and adds a
    // movie, so it can contribute only one new name.
    a->SetBackgroundImage(tex);
    a->SetSliderThumbImage(thumb);
    a->SetLabelFont(font);
    b->SetBackgroundImage(tex);                                     // the same texture twice: reported once
    b->SetListScrollBarArrowTopImage(thumb);
    b->SetMovieClip(movie);

    // Returns each found resource as type number and name, "1:Tex" for a texture. The vector keeps
    // the order of discovery, which is part of what is checked. The return value of the search
    // goes out through pResult.
    auto Search = [&]( uint32_t t, bool bOnlyModified, bool bDeep, bool *pResult = nullptr )
    {
        Array<ResourceRef, 0> aRefs;
        const bool r = p->SearchReferencedResources(Resource::Type(t), aRefs, bOnlyModified, bDeep);
        if (pResult) *pResult = r;
        std::vector<std::string> v;
        for (uint32_t i = 0; i < aRefs.GetCount(); ++i) v.push_back(std::to_string(aRefs[i].GetType()) + ":" + S(aRefs[i].GetName()));
        return v;
    };
    // From "a" come Tex, then Font and directly behind it the texture the font reports, then
    // Thumb. From "b" only Movie is new, since Tex and Thumb are in the list already.
    bool r = false;
    // Table order "a" then "b"; per description the slot order: background, label font, movie, ..., thumb
    EXPECT_EQ(Search(0x7FFFFFFF, false, true, &r),
              (std::vector<std::string>{ "1:Tex", "4:Font", "1:Font.glyphs", "1:Thumb", "16:Movie" }));
    EXPECT_TRUE(r);
    // The type picks what is listed, not what is asked: the font itself is missing here, but the
    // texture it reports is found.
    EXPECT_EQ(Search(Resource::kTypeTexture, false, true), (std::vector<std::string>{ "1:Tex", "1:Font.glyphs", "1:Thumb" }));
    EXPECT_EQ(Search(Resource::kTypeFont, false, true), (std::vector<std::string>{ "4:Font" }));
    // The result is false when nothing was added.
    EXPECT_EQ(Search(Resource::kTypeSound, false, true, &r), (std::vector<std::string>{ }));
    EXPECT_FALSE(r);
    // Only the modified ones, and the font is still asked for its own
    aModified = { "Thumb" };
    // Font isn't modified and isn't listed, yet it is still searched, and the double reports its
    // texture whatever the flag says.
    EXPECT_EQ(Search(0x7FFFFFFF, true, true), (std::vector<std::string>{ "1:Font.glyphs", "1:Thumb" }));
    // A font is asked with the caller's deep flag
    TestFont::aDeepSeen.clear();
    // There is one font in the template, so each search leaves one entry in aDeepSeen.
    Search(0x7FFFFFFF, false, false);
    Search(0x7FFFFFFF, false, true);
    EXPECT_EQ(TestFont::aDeepSeen, (std::vector<bool>{ false, true }));
    p->Release();
    // The slots are gone with the template; these are the references from the four Get calls.
    for (Resource *x : std::vector<Resource *>{ tex, thumb, font, movie }) x->Release();
}

TEST_F(HUDTemplateTest, FactoryCreatesTemplates)
{
    HUDTemplate *p = Load("Menu", Hex(kVersion0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetType(), Resource::kTypeHUDTemplate);
    // Coming out of GetResource, the template has been read and can be used at once.
    EXPECT_TRUE(p->IsReady());
    p->Release();
}

// ---------------------------------------------------------------------------------------------
// Reading the hand-typed files

TEST_F(HUDTemplateTest, Version0Fixture)
{
    HUDTemplate *p = Load("V0", Hex(kVersion0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(S(p->GetInitialAction()), "go");
    // The assertion also protects the lookup below, which would otherwise give null.
    ASSERT_EQ(Tags(p), (std::vector<std::string>{ "t" }));
    const Desc *d = p->GetElement("t");
    EXPECT_EQ(d->iType, HUDElement::kComponentTypeLabel);
    // Numbers are stored with the low byte first: 03000000 is 3, the bits for visible and active.
    EXPECT_EQ(d->iFlags, 3u);
    // The origin isn't in a file of this version, so it gets its default of 0.
    EXPECT_EQ(d->iOrigin, 0);
    EXPECT_EQ(d->vPosition.x, 0.5f);
    // The bytes 000080BE are 0xBE800000, the float -0.25.
    EXPECT_EQ(d->vPosition.y, -0.25f);
    EXPECT_EQ(d->vSize.x, 1.0f);
    EXPECT_EQ(d->vSize.y, 2.0f);
    EXPECT_EQ(d->iOpacity, 255);
    EXPECT_EQ(d->iFillMode, 1);
    // The blend mode came with version 7. The byte after the fill mode is already the shape here,
    // so reading one too many would shift everything behind it.
    EXPECT_EQ(d->iBlendMode, 0);
    EXPECT_EQ(d->iShapeType, 2);
    EXPECT_EQ(d->iZOrder, 7);
    // Not in the file before version 4. The default is 0.05, while a description made by
    // CreateElement starts with 0.
    EXPECT_EQ(d->fShapeRoundRectangleFactor, 0.05f);
    // The bytes 44332211 are read as the number 0x11223344, red in the highest byte.
    EXPECT_EQ(d->oBackgroundColor.GetR8G8B8A8(), 0x11223344u);
    EXPECT_EQ(d->oForegroundColor.GetR8G8B8A8(), 0xAABBCCDDu);
    EXPECT_EQ(d->oBorderColor.GetR8G8B8A8(), 0x000000FFu);
    // The image mapping came with version 11. An older file must get scale 1 and wrap mode 1, not
    // the zeros of a new description.
    EXPECT_EQ(d->vBackgroundImageScale.x, 1.0f);
    EXPECT_EQ(d->vBackgroundImageScale.y, 1.0f);
    EXPECT_EQ(d->iBackgroundImageWrapU, 1);
    EXPECT_EQ(d->iBackgroundImageWrapV, 1);
    EXPECT_EQ(S(d->sLabelText), "Hi");
    EXPECT_EQ(d->fLabelTextHeight, 0.5f);
    // The spacing in the file is the letter spacing. Line spacing came with version 8 and gets its
    // default.
    EXPECT_EQ(d->fLabelTextLineSpacing, 0.05f);
    EXPECT_EQ(d->iLabelTextCase, 1);
    EXPECT_EQ(d->iLabelTextHAlign, 2);
    EXPECT_EQ(d->iLabelTextVAlign, 3);
    // Version 0 stores no font for a label.
    EXPECT_EQ(d->GetLabelFont(), nullptr);
    const HUDTemplate::ActionDesc *a = p->GetAction("a");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->aLines.GetCount(), 2u);                            // the empty line dropped
    EXPECT_EQ(S(a->aLines[0]), "x");
    EXPECT_EQ(S(a->aLines[1]), "y");
    const HUDTemplate::TimerDesc *t = p->GetTimer("k");
    ASSERT_NE(t, nullptr);
    // The bytes DC050000 are 0x5DC, which is 1500.
    EXPECT_EQ(t->iPeriod, 1500u);
    EXPECT_EQ(S(t->sOnTickAction), "a");
    EXPECT_TRUE(Warnings().empty());
    p->Release();
}

TEST_F(HUDTemplateTest, Version5ListFixture)
{
    HUDTemplate *p = Load("V5", Hex(kVersion5));
    ASSERT_NE(p, nullptr);
    const Desc *d = p->GetElement("l");
    ASSERT_NE(d, nullptr);
    // The first version that stores the origin, in one byte behind the flags.
    EXPECT_EQ(d->iOrigin, 5);
    EXPECT_EQ(d->iOpacity, 0x80);
    EXPECT_EQ(d->iZOrder, 1);
    // Present since version 4: the bytes 0000803E are 0.25 and replace the default.
    EXPECT_EQ(d->fShapeRoundRectangleFactor, 0.25f);
    EXPECT_EQ(d->oForegroundColor.GetR8G8B8A8(), 0x01020304u);
    EXPECT_EQ(S(d->sOnGainFocusAction), "g");
    // 9 is bit 0 and bit 3: single selection and mouse scroll wheel.
    EXPECT_EQ(d->iListFlags, 9);
    EXPECT_TRUE(d->UseListSingleSelection());
    EXPECT_TRUE(d->UseListMouseScrollWheel());
    EXPECT_EQ(d->fListTextHeight, 0.125f);
    // The file stores height and letter spacing, then the text case. Line spacing isn't there yet.
    EXPECT_EQ(d->fListTextLineSpacing, 0.05f);
    EXPECT_EQ(d->iListTextCase, 2);
    EXPECT_EQ(S(d->sListOnSelectionChangedAction), "s");
    EXPECT_EQ(d->fListItemsHeight, 0.5f);
    // The seven default colours, no list images, the scroll bar sizes of the later versions
    const uint32_t aColors[] = { 0x444444CC, 0x444444CC, 0x444444FF, 0xFFFF00FF, 0x000000FF, 0x666666FF, 0x555555FF };
    const GFXColor aRead[] = { d->oListItemsBackgroundColorOdd, d->oListItemsBackgroundColorEven, d->oListItemsBackgroundColorSelected,
                               d->oListItemsForegroundColorSelected, d->oListScrollBarBackgroundColor,
                               d->oListScrollBarForegroundColor, d->oListScrollBarArrowColor };
    for (int i = 0; i < 7; ++i) EXPECT_EQ(aRead[i].GetR8G8B8A8(), aColors[i]) << i;
    for (uint8_t s = 0; s < Desc::kSlotCount; ++s) EXPECT_EQ(d->GetResource(Desc::ResourceSlot(s)), nullptr);
    // The scroll bar sizes are stored from version 10 on.
    EXPECT_EQ(d->fListVScrollBarWidth, 0.05f);
    EXPECT_EQ(d->fListVScrollBarArrowsHeight, 0.05f);
    p->Release();
}

TEST_F(HUDTemplateTest, Version12ButtonFixtureAndItsSave)
{
    HUDTemplate *p = Load("V12", Hex(kVersion12));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(S(p->GetInitialAction()), "i");
    Desc *d = p->GetElement("b");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(S(d->sParentTag), "p");                               // kept: only Save looks at it
    // The bytes 7B000080 give bit 31 for expanded, and in 0x7B the bits 0, 1, 3, 4, 5 and 6.
    EXPECT_EQ(d->iFlags, 0x8000007Bu);
    EXPECT_TRUE(d->IsExpanded() && d->IsAdjustedToNearestPixels() && d->IsIgnoredByMouse() && d->IsAspectInvariant());
    EXPECT_EQ(d->iOrigin, 8);
    EXPECT_EQ(d->vPosition.x, 0.25f);
    EXPECT_EQ(d->vPosition.y, 0.75f);
    EXPECT_EQ(d->vSize.x, 1.5f);
    // Negative sizes are taken as they are; nothing is clamped while reading.
    EXPECT_EQ(d->vSize.y, -1.0f);
    EXPECT_EQ(d->fRotation, 3.0f);
    EXPECT_EQ(d->iOpacity, 200);
    EXPECT_EQ(d->iFillMode, 2);
    EXPECT_EQ(d->iBlendMode, 3);
    EXPECT_EQ(d->iShapeType, 1);
    EXPECT_EQ(d->iZOrder, 9);
    EXPECT_EQ(d->fShapeRoundRectangleFactor, 0.5f);
    EXPECT_EQ(d->oBackgroundColor.GetR8G8B8A8(), 0x11223344u);
    EXPECT_EQ(d->oForegroundColor.GetR8G8B8A8(), 0x55667788u);
    EXPECT_EQ(d->oBorderColor.GetR8G8B8A8(), 0x99AABBCCu);
    // The template's name has no pack part, so the stored name is used unchanged.
    EXPECT_EQ(Name(d->GetBackgroundImage()), "B");
    EXPECT_EQ(d->vBackgroundImageOffset.x, 0.5f);
    EXPECT_EQ(d->vBackgroundImageOffset.y, 0.25f);
    EXPECT_EQ(d->vBackgroundImageScale.x, 2.0f);
    EXPECT_EQ(d->vBackgroundImageScale.y, 4.0f);
    EXPECT_EQ(d->iBackgroundImageWrapU, 0);
    EXPECT_EQ(d->iBackgroundImageWrapV, 1);
    EXPECT_EQ(S(d->sOnGainFocusAction), "g1");
    EXPECT_EQ(S(d->sOnLoseFocusAction), "l1");
    EXPECT_EQ(S(d->sOnMouseEnterAction), "e1");
    EXPECT_EQ(S(d->sOnMouseLeaveAction), "x1");
    EXPECT_EQ(S(d->sButtonText), "OK");
    EXPECT_EQ(d->fButtonTextHeight, 0.75f);
    EXPECT_EQ(d->fButtonTextLetterSpacing, 0.125f);
    EXPECT_EQ(d->fButtonTextLineSpacing, 0.25f);
    EXPECT_EQ(d->iButtonTextCase, 1);
    EXPECT_EQ(d->iButtonTextEncoding, 2);
    EXPECT_EQ(d->iButtonTextDirection, 1);
    EXPECT_EQ(d->iButtonTextHAlign, 2);
    EXPECT_EQ(d->iButtonTextVAlign, 1);
    EXPECT_EQ(Name(d->GetButtonFont()), "F");
    EXPECT_EQ(S(d->sButtonOnClickAction), "c");
    EXPECT_EQ(S(d->sButtonOnClickedAction), "d");
    const HUDTemplate::ActionDesc *a = p->GetAction("c");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->aLines.GetCount(), 1u);
    EXPECT_EQ(S(a->aLines[0]), "<1>");
    EXPECT_EQ(S(a->sNote), "n");

    // Two things differ from the loaded file. The reserved float is written as 0, and the parent
    // "p" is written empty because no description has that tag. This makes the element section one
    // byte shorter, 0x95 against 0x96.
    ASSERT_TRUE(p->Save());
    EXPECT_EQ(oBox.ReadResourceFile(Resource::kTypeHUDTemplate, "V12"), Hex(kVersion12Saved));
    EXPECT_TRUE(d->sParentTag.IsEmpty());                           // cleared in the description too
    p->Release();
}

// ---------------------------------------------------------------------------------------------
// Every version, every kind

TEST_F(HUDTemplateTest, FieldsOfEachVersionAndTheDefaultsOfTheRest)
{
    // One record per kind with every field set apart from its default
    HUDElementRecord e;
    // No value equals its default, so a field that is skipped or read from the wrong place shows
    // up. The flags 0x53 appear in the table below as "83".
    e.iFlags = 0x53; e.iOrigin = 3; e.aPosition[0] = 0.5f; e.aPosition[1] = 0.25f; e.aSize[0] = 2.0f; e.aSize[1] = 3.0f;
    e.fRotation = 1.5f; e.fReserved = 9.0f; e.iOpacity = 99; e.iFillMode = 2; e.iBlendMode = 4; e.iShapeType = 2; e.iZOrder = 6;
    e.fRoundRectangleFactor = 0.75f; e.aColors[0] = 0x10203040; e.aColors[1] = 0x50607080; e.aColors[2] = 0x90A0B0C0;
    e.sBackgroundImage = "Bg"; e.aImageOffset[0] = 0.125f; e.aImageOffset[1] = 0.375f; e.aImageScale[0] = 3.0f; e.aImageScale[1] = 5.0f;
    // The texts differ from each other, so that joining them into one string also shows two
    // swapped fields.
    e.iWrapU = 0; e.iWrapV = 2; e.aEvents = { "gain", "lose", "enter", "leave" };
    // 0x21 is 33, the value expected for the flags of lists, edits and checks.
    e.iKindFlags = 0x21; e.sText = "txt"; e.fTextHeight = 0.625f; e.fLetterSpacing = 0.0625f; e.fLineSpacing = 0.5f;
    e.iCase = 2; e.iEncoding = 1; e.iDirection = 1; e.iHAlign = 2; e.iVAlign = 1; e.sFont = "Font"; e.aKindActions = { "k1", "k2" };
    e.fLeftMargin = 0.1875f; e.fRightMargin = 0.3125f; e.fItemsHeight = 0.4375f; e.sItemsImage = "Items"; e.sItemsImageSelected = "Sel";
    e.aListColors = { 1, 2, 3, 4, 5, 6, 7 };
    // The eight images follow the file order: arrow top and bottom, background top, middle and
    // bottom, foreground top, middle and bottom.
    e.aScrollImages = { "At", "Ab", "Bt", "Bm", "Bb", "Ft", "Fm", "Fb" };
    e.fScrollBarWidth = 0.25f; e.fArrowsHeight = 0.125f;
    e.iValue = 77; e.iSubType = 1; e.iRangeMin = -5; e.iRangeMax = 300; e.iSliderValue = 12; e.sResource = "Res"; e.aIcons = { "On", "Off" };

    // Field, first version, value written, default before
    struct Field { const char *pName; uint8_t iFrom; std::function<std::string(const Desc &)> get; std::string sWritten, sDefault; };
    // Floats are compared as text, which lets every field share the same form of table entry.
    auto F = []( float f ) { return std::to_string(f); };
    // A slot without a resource gives an empty text, the default expected before a resource field
    // existed.
    auto N = []( const Resource *p ) { return p ? std::string(p->GetName().GetSafeBuffer()) : std::string(); };
    // Fields that every kind has. The number is the first version whose files store the field.
    // Where it is 0 the default is left empty, since no tested version falls below it.
    const std::vector<Field> aCommon = {
        { "flags",   0,  [](const Desc &d) { return std::to_string(d.iFlags); }, "83", "" },
        { "origin",  5,  [](const Desc &d) { return std::to_string(d.iOrigin); }, "3", "0" },
        { "pos",     0,  [&](const Desc &d) { return F(d.vPosition.x) + F(d.vPosition.y); }, F(0.5f) + F(0.25f), "" },
        { "size",    0,  [&](const Desc &d) { return F(d.vSize.x) + F(d.vSize.y); }, F(2.0f) + F(3.0f), "" },
        { "rot",     0,  [&](const Desc &d) { return F(d.fRotation); }, F(1.5f), "" },
        { "opacity", 0,  [](const Desc &d) { return std::to_string(d.iOpacity) + "/" + std::to_string(d.iFillMode); }, "99/2", "" },
        { "blend",   7,  [](const Desc &d) { return std::to_string(d.iBlendMode); }, "4", "0" },
        { "shape",   0,  [](const Desc &d) { return std::to_string(d.iShapeType) + "/" + std::to_string(d.iZOrder); }, "2/6", "" },
        { "round",   4,  [&](const Desc &d) { return F(d.fShapeRoundRectangleFactor); }, F(0.75f), F(0.05f) },
        { "colours", 0,  [](const Desc &d) { return std::to_string(d.oBackgroundColor.GetR8G8B8A8()) + "/" + std::to_string(d.oForegroundColor.GetR8G8B8A8()) + "/" + std::to_string(d.oBorderColor.GetR8G8B8A8()); },
                         std::to_string(0x10203040) + "/" + std::to_string(0x50607080) + "/" + std::to_string(0x90A0B0C0u), "" },
        { "bg",      0,  [&](const Desc &d) { return N(d.GetBackgroundImage()); }, "Bg", "" },
        { "mapping", 11, [&](const Desc &d) { return F(d.vBackgroundImageOffset.x) + F(d.vBackgroundImageOffset.y) + F(d.vBackgroundImageScale.x) + F(d.vBackgroundImageScale.y) + "/" + std::to_string(d.iBackgroundImageWrapU) + std::to_string(d.iBackgroundImageWrapV); },
                         F(0.125f) + F(0.375f) + F(3.0f) + F(5.0f) + "/02", F(0) + F(0) + F(1) + F(1) + "/11" },
        { "events",  2,  [](const Desc &d) { return S(d.sOnGainFocusAction) + S(d.sOnLoseFocusAction) + S(d.sOnMouseEnterAction) + S(d.sOnMouseLeaveAction); }, "gainloseenterleave", "" },
    };
    // The text kinds: the same table over each kind's own fields
    struct TextFields { std::function<const String &(const Desc &)> text; std::function<float(const Desc &, int)> f; std::function<int(const Desc &, int)> u; };
    // The kinds with text differ only in the fields they read, so the getters are passed in. The
    // index of f chooses height, letter spacing or line spacing; that of u chooses case, encoding,
    // direction, horizontal or vertical alignment.
    auto TextTable = [&]( uint8_t iTextFrom, bool bAligned, TextFields t )
    {
        // The entries capture by value because they outlive this call. A reference to the
        // parameter t would point to nothing by the time they are run.
        std::vector<Field> a = {
            { "height",  0,  [=](const Desc &d) { return std::to_string(t.f(d, 0)) + "/" + std::to_string(t.f(d, 1)); }, F(0.625f) + "/" + F(0.0625f), "" },
            { "line",    8,  [=](const Desc &d) { return std::to_string(t.f(d, 2)); }, F(0.5f), F(0.05f) },
            { "case",    0,  [=](const Desc &d) { return std::to_string(t.u(d, 0)); }, "2", "" },
            { "enc",     11, [=](const Desc &d) { return std::to_string(t.u(d, 1)); }, "1", "0" },
            { "dir",     12, [=](const Desc &d) { return std::to_string(t.u(d, 2)); }, "1", "0" },
        };
        // Lists have no text of their own. They pass 1 here and leave the entry out.
        if (iTextFrom == 0) a.push_back({ "text", 0, [=](const Desc &d) { return S(t.text(d)); }, "txt", "" });
        if (bAligned) a.push_back({ "align", 0, [=](const Desc &d) { return std::to_string(t.u(d, 3)) + std::to_string(t.u(d, 4)); }, "21", "" });
        return a;
    };
    // Pairs a kind with the fields only that kind stores. The version loop builds its records from
    // this list too, so a kind added here is both written and checked.
    std::vector<std::pair<uint8_t, std::vector<Field>>> aKinds;
    {
        auto v = TextTable(0, true, { [](const Desc &d) -> const String & { return d.sButtonText; },
            [](const Desc &d, int i) { const float a[] = { d.fButtonTextHeight, d.fButtonTextLetterSpacing, d.fButtonTextLineSpacing }; return a[i]; },
            [](const Desc &d, int i) { const int a[] = { d.iButtonTextCase, d.iButtonTextEncoding, d.iButtonTextDirection, d.iButtonTextHAlign, d.iButtonTextVAlign }; return a[i]; } });
        v.push_back({ "font", 1, [&](const Desc &d) { return N(d.GetButtonFont()); }, "Font", "" });
        // The click action came later than the clicked action, with version 3 against version 1.
        // In versions 1 and 2 only "k2" is expected.
        v.push_back({ "click", 3, [](const Desc &d) { return S(d.sButtonOnClickAction); }, "k1", "" });
        v.push_back({ "clicked", 1, [](const Desc &d) { return S(d.sButtonOnClickedAction); }, "k2", "" });
        aKinds.push_back({ HUDElement::kComponentTypeButton, v });
    }
    {
        // The null text getter is never called, because the entry that would use it is left out.
        // Three integer values are enough, as no alignment is asked for either.
        auto v = TextTable(1, false, { nullptr,
            [](const Desc &d, int i) { const float a[] = { d.fListTextHeight, d.fListTextLetterSpacing, d.fListTextLineSpacing }; return a[i]; },
            [](const Desc &d, int i) { const int a[] = { d.iListTextCase, d.iListTextEncoding, d.iListTextDirection }; return a[i]; } });
        v.push_back({ "flags", 0, [](const Desc &d) { return std::to_string(d.iListFlags); }, "33", "" });
        v.push_back({ "margins", 0, [&](const Desc &d) { return F(d.fListTextLeftMargin) + F(d.fListTextRightMargin) + F(d.fListItemsHeight); }, F(0.1875f) + F(0.3125f) + F(0.4375f), "" });
        v.push_back({ "font", 0, [&](const Desc &d) { return N(d.GetListFont()) + "/" + S(d.sListOnSelectionChangedAction); }, "Font/k1", "" });
        // Ten names joined in file order. An image read into a neighbouring slot changes the text.
        v.push_back({ "images", 6, [&](const Desc &d) { std::string s = N(d.GetListItemsBackgroundImage()) + N(d.GetListItemsBackgroundImageSelected());
                                                        for (GFXTexture *x : { d.GetListScrollBarArrowTopImage(), d.GetListScrollBarArrowBottomImage(), d.GetListScrollBarBackgroundTopImage(),
                                                                               d.GetListScrollBarBackgroundMiddleImage(), d.GetListScrollBarBackgroundBottomImage(), d.GetListScrollBarForegroundTopImage(),
                                                                               d.GetListScrollBarForegroundMiddleImage(), d.GetListScrollBarForegroundBottomImage() }) s += N(x);
                                                        return s; }, "ItemsSelAtAbBtBmBbFtFmFb", "" });
        // Before version 6 the seven default colours are expected and not zeros, so an old list
        // still has visible parts.
        v.push_back({ "colours", 6, [](const Desc &d) { std::string s;
                                                        for (GFXColor c : { d.oListItemsBackgroundColorOdd, d.oListItemsBackgroundColorEven, d.oListItemsBackgroundColorSelected, d.oListItemsForegroundColorSelected,
                                                                            d.oListScrollBarBackgroundColor, d.oListScrollBarForegroundColor, d.oListScrollBarArrowColor }) s += std::to_string(c.GetR8G8B8A8()) + ",";
                                                        return s; }, "1,2,3,4,5,6,7,",
                      std::to_string(0x444444CC) + "," + std::to_string(0x444444CC) + "," + std::to_string(0x444444FF) + "," + std::to_string(0xFFFF00FFu) + "," +
                      std::to_string(0x000000FF) + "," + std::to_string(0x666666FF) + "," + std::to_string(0x555555FF) + "," });
        v.push_back({ "bar", 10, [&](const Desc &d) { return F(d.fListVScrollBarWidth) + F(d.fListVScrollBarArrowsHeight); }, F(0.25f) + F(0.125f), F(0.05f) + F(0.05f) });
        aKinds.push_back({ HUDElement::kComponentTypeList, v });
    }
    {
        auto v = TextTable(0, true, { [](const Desc &d) -> const String & { return d.sLabelText; },
            [](const Desc &d, int i) { const float a[] = { d.fLabelTextHeight, d.fLabelTextLetterSpacing, d.fLabelTextLineSpacing }; return a[i]; },
            [](const Desc &d, int i) { const int a[] = { d.iLabelTextCase, d.iLabelTextEncoding, d.iLabelTextDirection, d.iLabelTextHAlign, d.iLabelTextVAlign }; return a[i]; } });
        v.push_back({ "font", 1, [&](const Desc &d) { return N(d.GetLabelFont()); }, "Font", "" });
        aKinds.push_back({ HUDElement::kComponentTypeLabel, v });
    }
    {
        auto v = TextTable(0, true, { [](const Desc &d) -> const String & { return d.sEditText; },
            [](const Desc &d, int i) { const float a[] = { d.fEditTextHeight, d.fEditTextLetterSpacing, d.fEditTextLineSpacing }; return a[i]; },
            [](const Desc &d, int i) { const int a[] = { d.iEditTextCase, d.iEditTextEncoding, d.iEditTextDirection, d.iEditTextHAlign, d.iEditTextVAlign }; return a[i]; } });
        // Edit flags came with version 12, while list flags are in the file from the start.
        v.push_back({ "flags", 12, [](const Desc &d) { return std::to_string(d.iEditFlags); }, "33", "0" });
        // Before version 1 both parts are missing, and only the slash of the getter is left.
        v.push_back({ "font", 1, [&](const Desc &d) { return N(d.GetEditFont()) + "/" + S(d.sEditOnChangedAction); }, "Font/k1", "/" });
        aKinds.push_back({ HUDElement::kComponentTypeEdit, v });
    }
    {
        auto v = TextTable(0, true, { [](const Desc &d) -> const String & { return d.sCheckText; },
            [](const Desc &d, int i) { const float a[] = { d.fCheckTextHeight, d.fCheckTextLetterSpacing, d.fCheckTextLineSpacing }; return a[i]; },
            [](const Desc &d, int i) { const int a[] = { d.iCheckTextCase, d.iCheckTextEncoding, d.iCheckTextDirection, d.iCheckTextHAlign, d.iCheckTextVAlign }; return a[i]; } });
        v.push_back({ "flags", 12, [](const Desc &d) { return std::to_string(d.iCheckFlags); }, "33", "0" });
        v.push_back({ "rest", 0, [&](const Desc &d) { return N(d.GetCheckFont()) + S(d.sCheckOnCheckedAction) + S(d.sCheckOnUncheckedAction) + N(d.GetCheckCheckedIcon()) + N(d.GetCheckUncheckedIcon()); }, "Fontk1k2OnOff", "" });
        aKinds.push_back({ HUDElement::kComponentTypeCheck, v });
    }
    // For these kinds one stored resource is all there is besides the common fields. The same name
    // "Res" is loaded with the type the kind asks for.
    aKinds.push_back({ HUDElement::kComponentTypeMovie,     { { "clip", 0, [&](const Desc &d) { return N(d.GetMovieClip()); }, "Res", "" } } });
    aKinds.push_back({ HUDElement::kComponentTypeRenderMap, { { "map",  0, [&](const Desc &d) { return N(d.GetRenderMap()); }, "Res", "" } } });
    aKinds.push_back({ HUDElement::kComponentTypePixelMap,  { { "map",  0, [&](const Desc &d) { return N(d.GetPixelMap()); }, "Res", "" } } });
    aKinds.push_back({ HUDElement::kComponentTypeProgress,  { { "prog", 0, [](const Desc &d) { return std::to_string(d.iProgressValue) + "/" + std::to_string(d.iProgressType); }, "77/1", "" } } });
    // Covers a negative range start, which an unsigned read would turn into a large number.
    aKinds.push_back({ HUDElement::kComponentTypeSlider,    { { "slider", 0, [&](const Desc &d) { return std::to_string(d.iSliderType) + "/" + std::to_string(d.iSliderRangeMin) + "/" + std::to_string(d.iSliderRangeMax) + "/" + std::to_string(d.iSliderValue) + "/" + S(d.sSliderOnChangedAction) + "/" + N(d.GetSliderThumbImage()); }, "1/-5/300/12/k1/Res", "" } } });
    // Nothing follows the common part for these two, so whatever was read too much would damage
    // the next record.
    aKinds.push_back({ HUDElement::kComponentTypeContainer, { } });
    aKinds.push_back({ HUDElement::kComponentTypePicture,   { } });

    // Every version from the first to the newest, each with a file that holds one record of every
    // kind.
    for (uint8_t v = 0; v <= 12; ++v)
    {
        HUDTemplateRecords o;
        for (const auto &k : aKinds)
        {
            HUDElementRecord r = e;
            // The tag carries the kind's number, "k2" for a button, so each description can be
            // found again whatever the table order is.
            r.sTag = "k" + std::to_string(k.first);
            r.iKind = k.first;
            o.aElements.push_back(r);
        }
        // Each version loads under a name of its own.
        HUDTemplate *p = Load("Versions" + std::to_string(v), HUDTemplateWriter::Write(o, v).String());
        ASSERT_NE(p, nullptr) << int(v);
        // Compared before the fields: records lie directly behind each other, and a wrong length
        // in one kind would lose those after it.
        ASSERT_EQ(p->GetElementCount(), aKinds.size()) << int(v);
        for (const auto &k : aKinds)
        {
            const Desc *d = p->GetElement(String(("k" + std::to_string(k.first)).c_str()));
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->iType, k.first);
            std::vector<Field> aFields = aCommon;
            aFields.insert(aFields.end(), k.second.begin(), k.second.end());
            // The origin has first version 5: versions 0 to 4 must give "0", versions 5 to 12 "3".
            // A failure names version, kind and field.
            for (const Field &f : aFields)
                EXPECT_EQ(f.get(*d), v >= f.iFrom ? f.sWritten : f.sDefault) << "version " << int(v) << ", kind " << int(k.first) << ", " << f.pName;
        }
        p->Release();
    }
    // None of the names contains "Missing" and each file is whole, so nothing may be reported.
    EXPECT_TRUE(Warnings().empty()) << Warnings().front();
}

// ---------------------------------------------------------------------------------------------
// Tags and names

TEST_F(HUDTemplateTest, LoadedTagsAreMadeUnique)
{
    HUDTemplateRecords o;
    // A used or empty tag gets zeros appended until it is free. The second "t" becomes "t0", the
    // third "t00". The empty ones become "0" and "00". The last record is "t0" itself; that and
    // "t00" are taken, so it becomes "t000".
    for (const char *t : { "t", "t", "t", "", "", "t0" }) o.aElements.push_back(Element(t, HUDElement::kComponentTypeLabel));
    o.aElements[1].sText = "second";
    // Actions and timers of an empty or used tag are read whole and skipped
    o.aActions = { { "a", { "1" }, "" }, { "a", { "2", "3" }, "dup" }, { "", { "4" }, "" }, { "b", { "", "5" }, "" } };
    o.aTimers = { { "x", 10, "a" }, { "x", 20, "b" }, { "", 30, "" }, { "y", 40, "b" } };
    HUDTemplate *p = Load("Tags", HUDTemplateWriter::Write(o, 12).String());
    ASSERT_NE(p, nullptr);
    // Sorted by length, and within one length the digit comes before the letter.
    EXPECT_EQ(Tags(p), (std::vector<std::string>{ "0", "t", "00", "t0", "t00", "t000" }));
    // Shows which record got the new tag: the first keeps "t", the second is renamed.
    EXPECT_EQ(S(p->GetElement("t0")->sLabelText), "second");
    // Unlike elements, actions aren't renamed: the second "a" and the one without a tag are
    // dropped, though their bytes have to be read to reach "b".
    ASSERT_EQ(p->GetActionCount(), 2u);
    EXPECT_EQ(S(p->GetAction("a")->aLines[0]), "1");
    ASSERT_EQ(p->GetAction("b")->aLines.GetCount(), 1u);
    EXPECT_EQ(S(p->GetAction("b")->aLines[0]), "5");
    ASSERT_EQ(p->GetTimerCount(), 2u);
    EXPECT_EQ(p->GetTimer("x")->iPeriod, 10u);
    EXPECT_EQ(p->GetTimer("y")->iPeriod, 40u);
    EXPECT_TRUE(Warnings().empty());
    p->Release();
}

// A name in a file is relative to the pack of the template that is loaded, the part of its own
// name up to the slash.
TEST_F(HUDTemplateTest, StoredNamesResolveBehindThePackName)
{
    HUDElementRecord e = Element("e", HUDElement::kComponentTypeList);
    e.sBackgroundImage = "Bg";
    // The doubles refuse names that contain "Missing", one for each type held by a template.
    e.sFont = "Missing";
    e.aScrollImages[0] = "MissingArrow";
    HUDElementRecord m = Element("m", HUDElement::kComponentTypeMovie);
    m.sResource = "MissingClip";
    HUDElementRecord r = Element("r", HUDElement::kComponentTypeRenderMap);
    r.sResource = "MissingMap";
    HUDElementRecord x = Element("x", HUDElement::kComponentTypePixelMap);
    x.sResource = "MissingPixels";
    oBox.Tree().AddFolder("Resources/HUD/Pack");
    HUDTemplate *p = Load("Pack/Menu", File12({ e, m, r, x }));
    // A resource that can't be loaded doesn't make the template fail.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Name(p->GetElement("e")->GetBackgroundImage()), "Pack/Bg");
    // The slot stays null. The warning gives the name as it stands in the file, without the pack.
    EXPECT_EQ(p->GetElement("e")->GetListFont(), nullptr);
    for (const char *w : { "Could not load font : 'Missing'", "Could not load texture : 'MissingArrow'", "Could not load movie : 'MissingClip'",
                           "Could not load rendermap : 'MissingMap'", "Could not load pixelmap : 'MissingPixels'" })
        EXPECT_TRUE(Warned(w)) << w;

    // Saved under the resource's own name, found again behind the pack of the next load
    ASSERT_TRUE(p->Save());
    const std::string sSaved = oBox.ReadResourceFile(Resource::kTypeHUDTemplate, "Pack/Menu");
    // What is written is the full name of the resource, not the short one that was read.
    EXPECT_NE(sSaved.find("Pack/Bg"), std::string::npos);
    p->Release();
    HUDTemplate *q = Load("Other/Menu", sSaved);
    ASSERT_NE(q, nullptr);
    // The pack of the new template is put in front of the stored "Pack/Bg", so loading from
    // another pack adds up the parts.
    EXPECT_EQ(Name(q->GetElement("e")->GetBackgroundImage()), "Other/Pack/Bg");
    q->Release();
}

// ---------------------------------------------------------------------------------------------
// Saving

TEST_F(HUDTemplateTest, SaveThenLoadGivesBackEachKind)
{
    HUDTemplate *p = Make("Round");
    p->SetInitialAction("start");
    auto *tex = Get<GFXTexture>(Resource::kTypeTexture, "Tex");
    auto *font = Get<GFXFont>(Resource::kTypeFont, "Font");
    Desc *box = p->CreateElement("box", HUDElement::kComponentTypeContainer);
    box->SetVisible(true);
    box->vPosition = Vector2(0.5f, -0.5f);
    box->oBorderColor.SetR8G8B8A8(0x11223344);
    box->SetBackgroundImage(tex);
    Desc *lab = p->CreateElement("label", HUDElement::kComponentTypeLabel);
    lab->sParentTag = "box";
    lab->sLabelText = "hello";
    lab->SetLabelFont(font);
    // A description has the fields of every kind, but the file stores only those of its own. This
    // text must be lost.
    lab->sButtonText = "not stored";                                // another kind's field
    Desc *sl = p->CreateElement("slider", HUDElement::kComponentTypeSlider);
    sl->iSliderRangeMin = -100; sl->iSliderRangeMax = 100; sl->iSliderValue = -7;
    sl->SetSliderThumbImage(tex);
    Desc *ed = p->CreateElement("edit", HUDElement::kComponentTypeEdit);
    ed->SetEditIsSecure(true);
    ed->sEditOnChangedAction = "changed";
    Desc *orphan = p->CreateElement("orphan", HUDElement::kComponentTypePicture);
    // Names no description, so Save has to empty it.
    orphan->sParentTag = "gone";
    HUDTemplate::ActionDesc *a = p->CreateAction("start");
    a->aLines.Add(String("<1>"));
    a->aLines.Add(String("<2><1,1>5"));
    a->sNote = "note";
    a->SetExpanded(true);
    p->CreateTimer("clock")->iPeriod = 250;

    ASSERT_TRUE(p->Save());
    EXPECT_TRUE(orphan->sParentTag.IsEmpty());
    // Must come before the load: a resource that is still held is handed out again by its name,
    // and the file wouldn't be read.
    p->Release();
    HUDTemplate *q = Load("Round", oBox.ReadResourceFile(Resource::kTypeHUDTemplate, "Round"));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(S(q->GetInitialAction()), "start");
    // Creation order doesn't matter; the tags come back with 3, 4, 5, 6 and 6 characters.
    EXPECT_EQ(Tags(q), (std::vector<std::string>{ "box", "edit", "label", "orphan", "slider" }));
    const Desc *d = q->GetElement("box");
    EXPECT_TRUE(d->IsVisible());
    EXPECT_EQ(d->vPosition.y, -0.5f);
    EXPECT_EQ(d->oBorderColor.GetR8G8B8A8(), 0x11223344u);
    // The very same object, since the test still holds it and the factory finds it by name.
    EXPECT_EQ(d->GetBackgroundImage(), tex);
    d = q->GetElement("label");
    EXPECT_EQ(S(d->sParentTag), "box");
    EXPECT_EQ(S(d->sLabelText), "hello");
    EXPECT_EQ(d->GetLabelFont(), font);
    // An empty text after loading shows that the label's record didn't carry the button text.
    EXPECT_TRUE(d->sButtonText.IsEmpty());
    d = q->GetElement("slider");
    EXPECT_EQ(d->iSliderRangeMin, -100);
    EXPECT_EQ(d->iSliderValue, -7);
    EXPECT_EQ(d->GetSliderThumbImage(), tex);
    EXPECT_TRUE(q->GetElement("edit")->IsEditSecure());
    EXPECT_EQ(S(q->GetElement("edit")->sEditOnChangedAction), "changed");
    EXPECT_TRUE(q->GetElement("orphan")->sParentTag.IsEmpty());
    const HUDTemplate::ActionDesc *qa = q->GetAction("start");
    ASSERT_EQ(qa->aLines.GetCount(), 2u);
    EXPECT_EQ(S(qa->aLines[1]), "<2><1,1>5");
    EXPECT_EQ(S(qa->sNote), "note");
    EXPECT_FALSE(qa->IsExpanded());                                 // the action flags are not in the file
    EXPECT_EQ(q->GetTimer("clock")->iPeriod, 250u);

    // Reload empties the tables first; a plain Load adds to them
    q->CreateElement("extra", HUDElement::kComponentTypeLabel);
    // Puts the template back to what is in the file, so the element added by hand is gone.
    ASSERT_TRUE(q->Reload());
    EXPECT_EQ(q->GetElementCount(), 5u);
    EXPECT_EQ(q->GetElement("extra"), nullptr);
    // Without emptying first, each loaded tag meets its own earlier copy and gets a zero appended.
    ASSERT_TRUE(q->Load());
    EXPECT_EQ(q->GetElementCount(), 10u);                           // every tag again with a "0"
    EXPECT_NE(q->GetElement("box0"), nullptr);
    // The template lets go of its slots first; then the test gives up its own two references.
    q->Release();
    tex->Release();
    font->Release();
}

TEST_F(HUDTemplateTest, SaveRefusesCountsTheFormatCannotHold)
{
    // A file with known content, to see afterwards whether a refused save has touched it.
    oBox.AddResourceFile(Resource::kTypeHUDTemplate, "Big", "old");
    HUDTemplate *p = Make("Big");
    HUDTemplate::ActionDesc *a = p->CreateAction("a");
    // Counts of lines, actions and timers take two bytes in the file, so 65535 is the most they
    // can hold. This is one more.
    for (uint32_t i = 0; i < 65536; ++i) a->aLines.Add(String("<1>"));
    EXPECT_FALSE(p->Save());
    EXPECT_TRUE(Warned("Could not save hud template 'Big' : too many entries"));
    // Back to 65535 lines, which fits, so that the next refusal can only come from the timers.
    a->aLines.RemoveLast();
    // Again one too many, now in the timer table. The numbers as text give each timer a tag of its
    // own.
    for (uint32_t i = 0; i < 65536; ++i) p->CreateTimer(String(std::to_string(i).c_str()));
    EXPECT_FALSE(p->Save());
    EXPECT_EQ(oBox.ReadResourceFile(Resource::kTypeHUDTemplate, "Big"), "old"); // nothing written
    // One timer less, and both counts are at the largest value allowed; the save must go through.
    p->RemoveTimerAt(0);
    EXPECT_TRUE(p->Save());
    p->Release();
}

// ---------------------------------------------------------------------------------------------
// Damaged and hostile files

TEST_F(HUDTemplateTest, EveryTruncationFailsWhole)
{
    const std::string sWhole = Hex(kVersion12);
    // Cuts at each byte, from an empty file up to one byte short of the whole, so the end falls
    // inside every field once.
    for (size_t n = 0; n < sWhole.size(); ++n)
    {
        HUDTemplate *p = Make("Cut");
        // Content from before the load. A failed load must leave it alone, which means that
        // nothing read so far may reach the tables.
        p->CreateElement("kept", HUDElement::kComponentTypeLabel);
        p->SetInitialAction("before");
        oBox.AddResourceFile(Resource::kTypeHUDTemplate, "Cut", sWhole.substr(0, n));
        EXPECT_FALSE(p->Load()) << n;
        EXPECT_EQ(Tags(p), (std::vector<std::string>{ "kept" })) << n;
        EXPECT_EQ(p->GetActionCount(), 0u) << n;
        // The initial action is stored first in the file and is readable in most of the cuts, yet
        // it mustn't be taken over.
        EXPECT_EQ(S(p->GetInitialAction()), "before") << n;
        // The next round starts from a new template; otherwise "kept" would already be in use.
        p->Release();
    }
    // Trailing bytes after a whole file are accepted
    HUDTemplate *p = Load("Trailing", sWhole + "xyz");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Tags(p), (std::vector<std::string>{ "b" }));
    p->Release();
}

// Each section begins with its size in bytes. A damaged record can't read beyond it, and the
// reader finds the next section by that size whatever went wrong in the one before.
TEST_F(HUDTemplateTest, RecordsStayInsideTheirSection)
{
    const std::string kCorrupted = "Trying to load corrupted resource file 'Bad'";
    // Section size, count, records: each case names the elements, actions and timers it keeps
    struct Case { const char *pWhat; std::string sBytes; std::vector<std::string> aTags; uint32_t iActions, iTimers; bool bWarns; };
    // An action section and a timer section, each two bytes long and holding the count 0.
    const std::string sEmptyRest = "02000000 0000 02000000 0000";
    std::vector<Case> aCases;
    {
        // A count far beyond the section: the records that fit load
        ByteWriter w;
        w.Header("NcX", 12).BeginSection().Str("").EndSection();
        // Claims over two thousand million records where only one follows.
        w.BeginSection().U32(0x7FFFFFFF);
        HUDTemplateWriter::WriteElement(w, Element("one", HUDElement::kComponentTypeLabel), 12);
        w.EndSection().Hex(sEmptyRest);
        aCases.push_back({ "element count", w.String(), { "one" }, 0, 0, true });
    }
    {
        // A string that claims more than its section holds: that record goes, the next sections load
        ByteWriter w;
        w.Header("NcX", 12).BeginSection().Str("").EndSection();
        // The second record has tag and kind, then a parent tag with a length of nearly four
        // thousand million and just two characters.
        w.BeginSection().U32(2);
        HUDTemplateWriter::WriteElement(w, Element("one", HUDElement::kComponentTypeLabel), 12);
        w.Str("two").U8(4).U32(0xFFFFFFF0).Chars("xx");
        w.EndSection();
        // These are intact and have to load although the section before them isn't.
        w.BeginSection().U16(1).Str("act").U16(0).Str("").EndSection();
        w.BeginSection().U16(1).Str("tim").U32(5).Str("").EndSection();
        aCases.push_back({ "parent tag length", w.String(), { "one" }, 1, 1, true });
    }
    {
        // Action and timer counts beyond their sections, a line count beyond what is left
        ByteWriter w;
        w.Header("NcX", 12).BeginSection().Str("").EndSection();
        w.BeginSection().U32(0).EndSection();
        // "a" is whole, with one line and an empty note. "b" claims 65535 lines and has one, so it
        // is dropped.
        w.BeginSection().U16(0xFFFF).Str("a").U16(1).Str("l").Str("").Str("b").U16(0xFFFF).Str("x").EndSection();
        w.BeginSection().U16(0xFFFF).Str("t").U32(1).Str("").EndSection();
        aCases.push_back({ "action and timer counts", w.String(), { }, 1, 1, true });
    }
    {
        // A version 13 file: the version 12 fields, and the rest of each section skipped
        ByteWriter w;
        // Bytes behind the known fields stand for what a newer version could add. They are skipped
        // by means of the section size.
        w.Header("NcX", 13).BeginSection().Str("i").Fill(3, 0xEE).EndSection();
        w.BeginSection().U32(1);
        // Written in the layout of version 12, since that is what the reader applies to a newer
        // file.
        HUDTemplateWriter::WriteElement(w, Element("one", HUDElement::kComponentTypeLabel), 12);
        w.Fill(5, 0xEE).EndSection();
        w.BeginSection().U16(1).Str("act").U16(0).Str("").Fill(7, 0xEE).EndSection();
        w.BeginSection().U16(0).Fill(2, 0xEE).EndSection();
        // Data left over in a section isn't damage, so no warning is expected.
        aCases.push_back({ "newer version", w.String(), { "one" }, 1, 0, false });
    }
    VelmoTest::MakeStringPools();                               // they stay once made: not counted as a load's
    for (const Case &c : aCases)
    {
        ResourceSandbox::aWarnings.clear();
        const uint32_t iSize = Memory::GetAllocSize();
        HUDTemplate *p = Load("Bad", c.sBytes);
        // Damage inside a section costs records but doesn't make the load fail, in contrast to a
        // file that ends too early.
        ASSERT_NE(p, nullptr) << c.pWhat;
        // Memory may only grow with the records really read. Making room for the claimed counts
        // first would go far over this bound.
        EXPECT_LT(Memory::GetAllocSize() - iSize, 64u * 1024) << c.pWhat;   // nothing reserved for the claimed counts
        EXPECT_EQ(Tags(p), c.aTags) << c.pWhat;
        EXPECT_EQ(p->GetActionCount(), c.iActions) << c.pWhat;
        EXPECT_EQ(p->GetTimerCount(), c.iTimers) << c.pWhat;
        // Exactly one warning per file, even in the case where both the action and the timer
        // section are damaged.
        EXPECT_EQ(std::count(ResourceSandbox::aWarnings.begin(), ResourceSandbox::aWarnings.end(), kCorrupted), c.bWarns ? 1 : 0) << c.pWhat;
        p->Release();
    }

    // A section size past the end of the file: cut short, nothing loads
    ByteWriter w;
    // The element section claims 1000 bytes and only the four of its count follow. The sections
    // behind it can't be found, so the whole load fails.
    w.Header("NcX", 12).BeginSection().Str("").EndSection().U32(1000).U32(0);
    ResourceSandbox::aWarnings.clear();
    EXPECT_EQ(Load("Bad", w.String()), nullptr);
    EXPECT_TRUE(Warned(kCorrupted));
}

TEST_F(HUDTemplateTest, ParentCyclesAreOpenedAtLoad)
{
    // "a", "b" and "c" form a ring through their parents. "d" and "ok" hang on it without being
    // part of it, and must keep their parents.
    HUDTemplate *p = Load("Cycles", File12({ Element("a", 1, "c"), Element("b", 1, "a"), Element("c", 1, "b"),
                                             Element("d", 1, "b"), Element("self", 1, "self"), Element("ok", 1, "a") }));
    ASSERT_NE(p, nullptr);
    // Walked in table order: "a" goes up to "c", "b" and back to "a": "b" closes the cycle
    EXPECT_EQ(S(p->GetElement("a")->sParentTag), "c");
    // Only the link that closes the ring is emptied, the other two stay. "b" is thereby the root
    // of a tree.
    EXPECT_TRUE(p->GetElement("b")->sParentTag.IsEmpty());
    EXPECT_EQ(S(p->GetElement("c")->sParentTag), "b");
    EXPECT_TRUE(p->GetElement("self")->sParentTag.IsEmpty());
    EXPECT_EQ(S(p->GetElement("ok")->sParentTag), "a");
    EXPECT_TRUE(Warned("Parent of component 'b' forms a cycle in 'Cycles'"));
    EXPECT_TRUE(Warned("Parent of component 'self' forms a cycle in 'Cycles'"));
    // "c" and "d" are children of "b", "a" is under "c", and "ok" under "a". All of them go, which
    // shows that the links form one proper tree after the load.
    p->RemoveElement("b");
    EXPECT_EQ(Tags(p), (std::vector<std::string>{ "self" }));
    p->Release();
}

TEST_F(HUDTemplateTest, ThousandsOfRecordsWithOneTag)
{
    // Each repeated tag has to try one suffix more than the one before. Without a limit, the work
    // and the length of the tags would grow with the number of records.
    std::vector<HUDElementRecord> a(5000, Element("same", HUDElement::kComponentTypeContainer));
    HUDTemplate *p = Load("Same", File12(a));
    ASSERT_NE(p, nullptr);
    // The first record keeps the plain tag, and one more is kept for each allowed suffix length.
    // The records after that are dropped.
    EXPECT_EQ(p->GetElementCount(), 1u + HUDTemplate::kMaxTagSuffixes);
    EXPECT_NE(p->GetElement(String(("same" + std::string(64, '0')).c_str())), nullptr);
    // Thousands of records are dropped, but the warning is given once and not for each of them.
    EXPECT_EQ(std::count(ResourceSandbox::aWarnings.begin(), ResourceSandbox::aWarnings.end(), "Trying to load corrupted resource file 'Same'"), 1);
    p->Release();
}
