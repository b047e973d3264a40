// Package "hud", the text, edit, check, button, movie, render map, pixel map and progress
// components, through the Lua harness. A resource sandbox holds persistent resources: font "Font",
// textures "Icon" and "Icon2", render map "RM", pixel map "PM" and movie "Clip" (not loaded: no
// stream, so its progress and cursor read 0).
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_HUD.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Graphics/GFXFont.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"
#include "EngineCore/LowLevel/Movie/MOVPlayerThread.h"
#include "support/MovieFixtures.h"
#include "support/MovieSandbox.h"
#include "support/ResourceSandbox.h"
#include "support/ScriptHarness.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ScriptCase;
using VelmoTest::ScriptCaseTest;

namespace {

// Fixture for the table cases and for the TEST_F bodies below. Prepare fills a resource sandbox
// and Finish empties it again; in between, the scripts reach the resources by name and the C++
// side reaches the same objects through Made and Tagged. The fixture keeps one reference on each
// resource, so that one is part of every reference count the tests read.
class HUDComponentCaseTest : public ScriptCaseTest
{
protected:
    void Prepare( VelmoTest::ScriptWorld & ) override
    {
        pBox = std::make_unique<VelmoTest::ResourceSandbox>(Kernel::kModeClient);
        const std::pair<uint32_t, const char *> aMade[] = {
            { Resource::kTypeFont, "Font" }, { Resource::kTypeTexture, "Icon" }, { Resource::kTypeTexture, "Icon2" },
            { Resource::kTypeRenderMap, "RM" }, { Resource::kTypePixelMap, "PM" }, { Resource::kTypeMovie, "Clip" },
        };
        for (const auto &o : aMade)
        {
            // The fixture owes one Release for each resource made here, and Finish pays it. The
            // names differ across types as well, which is what lets Made search by name alone.
            Resource *r = pBox->Factory().CreatePersistantResource(o.first, String(o.second));
            ASSERT_NE(r, nullptr) << o.second;
            aResources.push_back(r);
        }
    }
    // The references go first, then the pointers, then the sandbox whose factory made the
    // resources. With the sandbox reset first, the Release calls would run on resources whose
    // factory is gone.
    void Finish( VelmoTest::ScriptWorld & ) override
    {
        for (Resource *r : aResources) r->Release();
        aResources.clear();
        pBox.reset();
    }
    // Compares whole names, so "Icon" does not find "Icon2". The result is borrowed: no reference
    // is added, and it is null for a name Prepare did not make. Callers that cast it rely on the
    // type given in Prepare.
    Resource *Made( const char *pName ) const
    {
        for (Resource *r : aResources) if (r->GetName() == String(pName)) return r;
        return nullptr;
    }
    // Looks in the tree of the user the scripts call u, so a component made with newComponent(u,
    // type, tag) is found here under the same tag.
    HUDElement *Tagged( const char *pTag ) const                    { return w->pUser->GetHUDTree()->GetElementFromTag(pTag); }

    std::unique_ptr<VelmoTest::ResourceSandbox> pBox;
    std::vector<Resource *> aResources;
};

// u, v: local users, d: distant user. l: a label, e: an edit, k: a check, b: a button of user 0
#define USERS "local H, u, v, d = hud, __handle(3), application.getUser(1), application.getUser(2) "
// Adds one untagged component of each kind to what USERS declares; 4, 6, 15 and 2 are the label,
// edit, check and button types. The text ends in a space because the case's own Lua is pasted
// straight after it.
#define KINDS USERS "local l, e, k, b = H.newComponent(u, 4), H.newComponent(u, 6), H.newComponent(u, 15), H.newComponent(u, 2) "

// The fourth field is the Lua chunk and the fifth its results as text, strings in quotes. Stored
// sizes explain the odd numbers: 70000 as a 16-bit bound is 70000 - 65536 = 4464 and -1 is 65535;
// as a byte 257 is 1, 300 is 44 and 258 is 2. The maximum length counts when a text is set, not
// when the limit changes: 'abcde' survives a new limit of 2, and the next text 'xyz' becomes 'xy'.
const ScriptCase aCases[] = {
    // Texts
    { "FreshTextDefaults", "", 0,
      KINDS "local h, v2 = H.getLabelTextAlignment(l) local r0, r1 = H.getEditTextDisplayRange(e) "
            "return H.getLabelTextHeight(l), H.getEditTextLetterSpacing(e), H.getCheckTextLineSpacing(k), h, v2, H.getButtonTextCase(b), "
            "H.getLabelTextEncoding(l), H.getEditTextDirection(e), r0, r1, H.getCheckText(k), H.getButtonFontName(b), "
            "H.isLabelTextAntialiasingEnabled(l), H.getLabelTextTotalLineCount(l)",
      "50, 5, 5, 0, 0, 0, 0, 0, 0, 65535, \"\", \"\", false, 0", "" },
    { "TextKindsShareOneSetOfFields", "", 0,
      KINDS "H.setLabelTextHeight(l, 30) H.setButtonTextLetterSpacing(l, 12.5) H.setCheckTextLineSpacing(l, -4) "
            "H.setEditTextAlignment(l, 2, 4) H.setButtonTextDirection(l, 1) H.setCheckText(l, 'shared') "
            "local h, v2 = H.getButtonTextAlignment(l) "
            "return string.format('%.4f', H.getButtonTextHeight(l)), H.getLabelTextLetterSpacing(l), "
            "string.format('%.4f', H.getEditTextLineSpacing(l)), h, v2, H.getLabelTextDirection(l), H.getEditText(l), H.getButtonText(l)",
      "\"30.0000\", 12.5, \"-4.0000\", 2, 4, 1, \"shared\", \"shared\"", "" },
    // Bytes are the low 8 bits, range bounds the low 16 bits; nothing is ordered or clamped
    { "BytesAndRangesWrap", "", 0,
      KINDS "H.setLabelTextCase(l, 257) H.setLabelTextAlignment(l, -1, 4) H.setLabelTextEncoding(l, 256) H.setLabelTextDirection(l, -1) "
            "H.setLabelTextDisplayRange(l, 70000, -1) H.setEditTextDisplayRange(e, 9, 3) "
            "local h, v2 = H.getLabelTextAlignment(l) local a, z = H.getLabelTextDisplayRange(l) local ea, ez = H.getEditTextDisplayRange(e) "
            "return H.getLabelTextCase(l), h, v2, H.getLabelTextEncoding(l), H.getLabelTextDirection(l), a, z, ea, ez",
      "1, 255, 4, 0, 255, 4464, 65535, 9, 3", "" },
    // A number arrives as its "%g" text; nil and other types as the empty text
    { "TextsFromScriptValues", "", 0,
      KINDS "H.setLabelText(l, 12) local a = H.getLabelText(l) H.setLabelText(l, 1234567) local g = H.getLabelText(l) "
            "H.setButtonText(b, 'x') H.setButtonText(b) local n = H.getButtonText(b) H.setCheckText(k, 'y') H.setCheckText(k, {}) "
            "H.setLabelTextHeight(l, 'abc') "
            "return a, g, n, H.getCheckText(k), H.getLabelTextHeight(l)",
      "\"12\", \"1.23457e+06\", \"\", \"\", 0", "" },
    { "TextFunctionsWithoutAComponent", "", 0,
      USERS "local a = H.newAction(u, 'act') H.setLabelText(nil, 'x') H.setLabelTextHeight(a, 10) H.setEditTextDisplayRange(nil, 1, 2) "
            "local h, v2 = H.getLabelTextAlignment(nil) local r0, r1 = H.getLabelTextDisplayRange(a) "
            "return H.getLabelText(a), H.getLabelTextHeight(nil), H.getCheckTextLetterSpacing(nil), h, v2, r0, r1, H.setLabelFont(nil, ''), "
            "H.setLabelFont(a, 'Font'), H.getLabelFontName(nil), H.isEditTextAntialiasingEnabled(nil), H.getEditTextTotalLineCount(a), "
            "H.getButtonTextCase(u)",
      "\"\", 0, 0, 0, 0, 0, 65535, false, false, \"\", false, 0, 0", "" },
    // An empty name unbinds; an unknown one keeps the bound font
    { "FontsBindByName", "", 0,
      KINDS "local r1 = H.setLabelFont(l, 'Font') local n1 = H.getCheckFontName(l) local r2 = H.setLabelFont(l, 'Nope') "
            "local n2 = H.getLabelFontName(l) local r3 = H.setEditFont(l, '') local n3 = H.getButtonFontName(l) "
            "return r1, n1, r2, n2, r3, n3, H.setButtonFont(b), H.setCheckFont(k, 'Font/x'), H.getLabelTextTotalLineCount(e)",
      "true, \"Font\", false, \"Font\", true, \"\", true, false, 0", nullptr },
    { "AntialiasingIsOneFlagForEveryKind", "", 0,
      KINDS "local li = H.newComponent(u, 3) H.enableListTextAntialiasing(l, 1) local a = H.isButtonTextAntialiasingEnabled(l) "
            "H.enableLabelTextAntialiasing(li, true) H.enableCheckTextAntialiasing(l, nil) "
            "return a, H.isLabelTextAntialiasingEnabled(l), H.isListTextAntialiasingEnabled(li)",
      "true, false, true", "" },

    // Edit, check and button
    { "EditTextIsCutAtTheMaximumLength", "", 0,
      KINDS "H.setEditTextMaxLength(e, 5) H.setEditText(e, 'abcdefghij') local t, c, m = H.getEditText(e), H.getEditCursorPosition(e), H.getEditTextMaxLength(e) "
            "H.setEditTextMaxLength(e, 2) local kept = H.getEditText(e) H.setEditText(e, 'xyz') local cut = H.getEditText(e) "
            "H.setEditTextMaxLength(e, 70000) local m2 = H.getEditTextMaxLength(e) H.setEditTextMaxLength(e, -1) "
            "return t, c, m, kept, cut, m2, H.getEditTextMaxLength(e), H.getEditTextMaxLength(l), H.getEditTextMaxLength(nil)",
      "\"abcde\", 5, 5, \"abcde\", \"xy\", 4464, 65535, 1024, 0", "" },
    { "EditCursorAroundTheText", "", 0,
      KINDS "H.setEditText(e, 'abcd') local b1, a1 = H.getEditTextBeforeCursor(e), H.getEditTextAfterCursor(e) "
            "H.setEditCursorPosition(e, 1) local b2, a2 = H.getEditTextBeforeCursor(e), H.getEditTextAfterCursor(e) "
            "H.setLabelText(l, 'abcd') H.setEditCursorPosition(l, 2) "
            "return b1, a1, b2, a2, H.getEditCursorPosition(l), H.getEditTextBeforeCursor(l), H.getEditTextAfterCursor(l), "
            "H.getEditTextBeforeCursor(nil), H.getEditCursorPosition(nil)",
      "\"abcd\", \"\", \"a\", \"bcd\", 0, \"\", \"\", \"\", 0", "" },
    // An action setter stores only when both handles resolve; the getters make a new handle each time
    { "ActionSettersKeepTheOldActionForNil", "", 0,
      KINDS "local a1, a2 = H.newAction(u, 'one'), H.newAction(u, 'two') H.setButtonOnClickAction(b, a1) H.setButtonOnClickAction(b, nil) "
            "H.setButtonOnClickedAction(b, a2) H.setButtonOnClickedAction(b, l) H.setButtonOnClickAction(nil, a2) "
            "return H.getActionTag(H.getButtonOnClickAction(b)), H.getActionTag(H.getButtonOnClickedAction(b)), "
            "H.getButtonOnClickAction(l), H.getButtonOnClickAction(nil), H.getButtonOnClickAction(b) ~= H.getButtonOnClickAction(b)",
      "\"one\", \"two\", nil, nil, true", "" },
    { "CheckStateAndSecureFlag", "", 0,
      KINDS "local a = H.newAction(u, 'on') H.setCheckOnCheckedAction(k, a) H.setCheckState(k, true) local s1 = H.getCheckState(k) "
            "H.setEditSecure(e, 0) local s2 = H.isEditSecure(e) H.setEditSecure(e, nil) "
            "return s1, H.isActionRunning(u, 'on'), s2, H.isEditSecure(e), H.getCheckState(nil), H.isEditSecure(nil)",
      "true, false, true, false, false, false", "" },
    { "IconsBindByName", "", 0,
      KINDS "return H.setCheckIcons(k, '', ''), H.setCheckIcons(k, 'Icon', 'Nope'), H.setCheckIcons(k, 'Nope', 'Icon2'), "
            "H.setCheckIcons(nil, 'Icon', 'Icon'), H.setLabelIcon(l, 'Icon'), H.setLabelIcon(l, 'Nope'), H.setLabelIcon(l, ''), "
            "H.setLabelIcon(nil, '')",
      "false, true, true, false, true, false, true, false", nullptr },

    // Movie, render map, pixel map and progress
    { "MovieClipsBindAndUnbind", "", 0,
      USERS "local m, l = H.newComponent(u, 7, 'm'), H.newComponent(u, 4) "
            "local r1 = H.setMovieClip(m, 'Clip') local p1 = H.getMoviePlaybackProgress(m) local r2 = H.setMovieClip(m, '') "
            "local r3 = H.setMovieClip(m, 'Clip') local r4 = H.setMovieClip(m, 'Nope') "
            "return r1, p1, r2, r3, r4, H.setMovieClip(nil, 'Clip'), H.getMoviePlaybackProgress(l), H.getMovieBufferingProgress(m), "
            "H.getMoviePlaybackCursor(nil), H.setMovieExternalClip(m, '../outside.ogg'), H.setMovieExternalClip(nil, 'x.ogg')",
      "true, 0, true, true, false, false, 0, 0, 0, false, false", nullptr },
    // setRenderMap and setPixelMap push nothing
    { "RenderAndPixelMapsByName", "", 0,
      USERS "local c = H.newComponent(u, 12) local p = H.newComponent(u, 14) "
            "local n = select('#', H.setRenderMap(c, 'RM')) local r1 = H.getRenderMapName(c) H.setRenderMap(c, 'Nope') local r2 = H.getRenderMapName(c) "
            "H.setPixelMap(p, 'PM') local h1, h2 = H.getPixelMap(p), H.getPixelMap(p) local q = H.getPixelMapName(p) H.setPixelMap(p, '') "
            "H.setRenderMap(c) "
            "return n, select('#', H.setPixelMap(p, 'PM')), r1, r2, h1, h1 ~= h2, q, H.getRenderMapName(c), H.getPixelMap(c), "
            "H.getPixelMapName(nil), H.getPixelMap(nil)",
      "0, 0, \"RM\", \"RM\", <h:15>, true, \"PM\", \"\", nil, \"\", nil", nullptr },
    { "ProgressOnlyOnProgressBars", "", 0,
      USERS "local p, l = H.newComponent(u, 8), H.newComponent(u, 4) H.setProgressValue(p, 128) local a = H.getProgressValue(p) "
            "H.setProgressValue(p, 300) local b = H.getProgressValue(p) H.setProgressValue(p, -1) local c = H.getProgressValue(p) "
            "H.setProgressValue(l, 9) H.setProgressType(l, 2) H.setProgressType(p, 258) "
            "return a, b, c, H.getProgressValue(l), H.getProgressType(l), H.getProgressType(p), H.getProgressValue(nil), "
            "H.kProgressTypeTopToBottom, H.kAlignTop, H.kEncodingUTF8, H.kDirectionRightToLeft, H.kCaseFixed",
      "128, 44, 255, 0, 0, 2, 0, 3, 4, 1, 1, 1", "" },
    // NaN and numbers past what a float holds exactly read 0; tables and functions as no text and 0
    { "HostileArgumentsAreQuiet", "", 0,
      KINDS "local p = H.newComponent(u, 8) H.setEditText(e, 'abc') H.setEditCursorPosition(e, 0/0) local c0 = H.getEditCursorPosition(e) "
            "H.setEditTextMaxLength(e, 2^40) H.setLabelTextDisplayRange(l, {}, print) H.setProgressValue(p, 1e30) "
            "H.setMovieTransparentColor(p, {}, {}, {}, 2^40) H.setLabelTextAlignment(l, 'x', 65536 + 260) H.setCheckIcons(k, {}, print) "
            "H.setLabelText(l, string.rep('z', 100000)) local a, z = H.getLabelTextDisplayRange(l) local h, v2 = H.getLabelTextAlignment(l) "
            "return c0, H.getEditTextMaxLength(e), a, z, H.getProgressValue(p), h, v2, #H.getLabelText(l), H.setLabelFont(l, {}), "
            "H.setMovieClip(e, {}), H.getEditTextBeforeCursor(e)",
      "0, 0, 0, 0, 0, 0, 4, 100000, true, true, \"\"", nullptr },
};

VELMO_SCRIPT_CASES(HUDComponentCaseTest, HUDComponents, aCases)

// The edit cursor counts UTF-8 characters by their lead bytes and is held to the text
TEST_F(HUDComponentCaseTest, EditCursorTable)
{
    // pText is the raw bytes and pPosition is Lua source pasted into the call. iEncoding is 0 for
    // ASCII and 1 for UTF-8. iByte is the byte offset the element stores, pRead the position the
    // script gets back; the two differ when UTF-8 characters take more than one byte.
    struct Row { const char *pText; int iEncoding; const char *pPosition; uint16_t iByte; const char *pRead; };
    // In the first row position 2 skips two characters of two bytes each and lands on byte 4;
    // position 100 is held to 3 characters, byte 6. The literal with the 1-byte 'a' is split
    // because a hex escape takes every hex digit that follows, and 'a' is one: unsplit, it would
    // join the escape before it and make a value too large for a char.
    const Row aRows[] = {
        { "\xC3\xA9\xC3\xA8\xC3\xA0", 1, "2", 4, "2" },             // three two-byte characters
        { "\xC3\xA9\xC3\xA8\xC3\xA0", 1, "100", 6, "3" },
        { "\xC3\xA9\xC3\xA8\xC3\xA0", 0, "3", 3, "3" },             // ASCII: inside the second character
        { "abcd", 0, "3", 3, "3" },
        { "abcd", 0, "100", 4, "4" },
        { "abcd", 0, "-1", 4, "4" },                                // 65535, held to the end
        { "\xC3\xA9" "a\xE2\x82\xAC", 1, "2", 3, "2" },             // 2, 1 and 3 bytes
        { "\xC3", 1, "1", 1, "1" },                                 // cut inside a character: never past the end
    };
    for (const Row &r : aRows)
    {
        // The text goes in through a global set beforehand
        EXPECT_EQ(w->Call(std::string("__arg = '") + r.pText + "' return 1"), "1");
        // The encoding is set before the cursor, because it decides whether the position counts
        // characters or bytes. The script also joins the text before and after the cursor and
        // compares it with __arg, so a split inside a character must still lose no byte.
        const std::string sGot = w->Call(std::string(USERS "local e = H.newComponent(u, 6, 'e') H.setEditTextEncoding(e, ") + std::to_string(r.iEncoding) +
                                         ") H.setEditText(e, __arg) H.setEditCursorPosition(e, " + r.pPosition + ") "
                                         "return H.getEditCursorPosition(e), H.getEditTextBeforeCursor(e) .. H.getEditTextAfterCursor(e) == __arg");
        EXPECT_EQ(sGot, std::string(r.pRead) + ", true") << r.pText << " at " << r.pPosition;
        HUDElement *e = Tagged("e");
        ASSERT_NE(e, nullptr);
        // Asks the element itself for the byte offset, which the script does not get: for the
        // first row the script reads 2 and the element holds 4.
        EXPECT_EQ(e->EditGetCursorPos(false), r.iByte) << r.pText << " at " << r.pPosition;
        // Each row makes a component tagged 'e' in the same tree, so the old one has to go before
        // Tagged looks for the next.
        w->pUser->GetHUDTree()->DestroyElement(e);
    }
}

// Each text setter empties the cached geometry only on a change; the font binders hold one reference
TEST_F(HUDComponentCaseTest, SettersEmptyTheTextCacheOnlyOnAChange)
{
    ASSERT_EQ(w->Call(USERS "H.newComponent(u, 4, 'l')"), "");
    HUDElement *l = Tagged("l");
    ASSERT_NE(l, nullptr);
    GFXVertexBuffer *pCache = nullptr;
    // The buffer serves as a probe and nothing is drawn from it. Its usable vertex count is set to
    // 16 by hand, and a setter that empties the cache brings it to 0.
    ASSERT_TRUE(GFXVertexBuffer::Create(GFXVertexBuffer::kVertexFormatC, GFXVertexBuffer::kUsageStatic, 0, 16, &pCache));
    l->SetTextVBCache(pCache);
    // Each value differs from what the label holds at that point, or the first call would change
    // nothing: height 20 against the fresh 50, letter spacing 1 against 5, range 1 to 9 against 0
    // to 65535, and 'xyz' against the 'abc' of the first entry. The button, check and edit names
    // work on a label because the kinds share one set of text fields.
    const char *aSetters[] = {
        "H.setLabelText(l, 'abc')", "H.setButtonTextHeight(l, 20)", "H.setCheckTextLetterSpacing(l, 1)", "H.setEditTextLineSpacing(l, 2)",
        "H.setLabelTextAlignment(l, 1, 4)", "H.setLabelTextCase(l, 1)", "H.setCheckTextEncoding(l, 1)", "H.setButtonTextDirection(l, 1)",
        "H.setLabelTextDisplayRange(l, 1, 9)", "H.setLabelFont(l, 'Font')", "H.setEditText(l, 'xyz')",
    };
    for (const char *p : aSetters)
    {
        const std::string sCall = std::string(USERS "local l = H.getComponent(u, 'l') ") + p;
        pCache->SetUsableVertexCount(16);
        EXPECT_EQ(w->Call(sCall), "") << p;
        EXPECT_EQ(pCache->GetUsableVertexCount(), 0u) << p << " changed";
        // Filled again so that the second, identical call starts from a count it could lose;
        // staying at 16 shows the cache was left alone.
        pCache->SetUsableVertexCount(16);
        EXPECT_EQ(w->Call(sCall), "") << p;
        EXPECT_EQ(pCache->GetUsableVertexCount(), 16u) << p << " unchanged";
    }
    // Detached first, so the element no longer points to the buffer when the test drops the
    // reference that Create gave it.
    l->SetTextVBCache(nullptr);
    pCache->Release();
    // The component's own reference and the sandbox's
    EXPECT_EQ(Made("Font")->GetRefCount(), 2u);
    // Binding the bound font again must not leave a second reference behind: the empty name takes
    // one away, and just the fixture's own is left.
    EXPECT_EQ(w->Call(USERS "return H.setLabelFont(H.getComponent(u, 'l'), 'Font'), H.setLabelFont(H.getComponent(u, 'l'), '')"), "true, true");
    EXPECT_EQ(Made("Font")->GetRefCount(), 1u);
}

// The clip keeps one reference of the component's own; the clip functions reach it only on a movie
TEST_F(HUDComponentCaseTest, MovieClipReferencesAndColourKey)
{
    MOVMovie *m = static_cast<MOVMovie *>(Made("Clip"));
    ASSERT_NE(m, nullptr);
    // Taken as a base instead of a fixed number, so the checks below depend just on what the
    // component adds: one reference after two binds of the same clip, none after the unbind.
    const uint32_t iBase = m->GetRefCount();
    EXPECT_EQ(w->Call(USERS "local c = H.newComponent(u, 7, 'm') return H.setMovieClip(c, 'Clip'), H.setMovieClip(c, 'Clip')"), "true, true");
    EXPECT_EQ(m->GetRefCount(), iBase + 1);
    HUDElement *c = Tagged("m");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->MovieGetClip(), m);

    EXPECT_EQ(w->Call(USERS "local c = H.getComponent(u, 'm') H.playMovie(c) H.pauseMovie(c) return 1"), "1");
    EXPECT_TRUE(m->IsPaused());
    // The last argument turns the colour key on or off: 300 sets kStateColorKey although it is
    // past a byte, and the -1 further down clears it.
    EXPECT_EQ(w->Call(USERS "local c = H.getComponent(u, 'm') H.playMovie(c) H.setMovieTransparentColor(c, 255, 0, 255, 300) return 1"), "1");
    EXPECT_FALSE(m->IsPaused());
    EXPECT_NE(m->GetStateFlags() & MOVMovie::kStateColorKey, 0u);
    EXPECT_EQ(w->Call(USERS "local c = H.getComponent(u, 'm') H.stopMovie(c) H.setMovieTransparentColor(c, 255, 0, 255, -1) return 1"), "1");
    EXPECT_TRUE(m->WantStop());
    EXPECT_EQ(m->GetStateFlags() & MOVMovie::kStateColorKey, 0u);
    // Leaves the clip playing, so that the pauseMovie call after the change of kind would show in
    // IsPaused if it got through.
    EXPECT_EQ(w->Call(USERS "local c = H.getComponent(u, 'm') H.playMovie(c) return 1"), "1");

    // The component changes kind: the clip functions leave it alone
    c->SetType(HUDElement::kComponentTypeLabel);
    // The element still holds the clip while its type is label, so these calls are stopped by the
    // kind and not by a missing clip.
    EXPECT_EQ(w->Call(USERS "local c = H.getComponent(u, 'm') H.pauseMovie(c) H.setMovieTransparentColor(c, 1, 2, 3, 4) return H.getMoviePlaybackCursor(c)"), "0");
    EXPECT_FALSE(m->IsPaused());
    EXPECT_EQ(m->GetStateFlags() & MOVMovie::kStateColorKey, 0u);
    c->SetType(HUDElement::kComponentTypeMovie);

    // Unknown name: the old clip is gone all the same
    EXPECT_EQ(w->Call(USERS "return H.setMovieClip(H.getComponent(u, 'm'), 'Nope')"), "false");
    EXPECT_EQ(c->MovieGetClip(), nullptr);
    // A font survives an unknown name, a clip does not: the component's reference is given up even
    // though the new name leads nowhere.
    EXPECT_EQ(m->GetRefCount(), iBase);
}

// The on-stop action is stored like the other action setters (nil keeps it)
TEST_F(HUDComponentCaseTest, MovieOnStopActionIsStored)
{
    // The second call passes nil and the third a component in place of an action; neither may
    // replace 'stop'.
    EXPECT_EQ(w->Call(USERS "local c = H.newComponent(u, 7, 'm') local a = H.newAction(u, 'stop') H.setMovieOnStopAction(c, a) "
                            "H.setMovieOnStopAction(c, nil) H.setMovieOnStopAction(c, c) return 1"), "1");
    HUDElement *c = Tagged("m");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->MovieGetOnStopAction(), w->pUser->GetHUDTree()->GetActionFromTag("stop"));
}

// A button's action destroyed since it was set is no longer handed out
TEST_F(HUDComponentCaseTest, DestroyedButtonActionsAreNotHandedOut)
{
    // Fills both slots with the same action, one through the handle newAction returned and one
    // through a lookup by tag, then destroys it while the button still has it in both.
    EXPECT_EQ(w->Call(USERS "local b = H.newComponent(u, 2, 'b') H.setButtonOnClickAction(b, H.newAction(u, 'gone')) "
                            "H.setButtonOnClickedAction(b, H.getAction(u, 'gone')) H.destroyAction(H.getAction(u, 'gone'))"), "");
    EXPECT_EQ(w->Call(USERS "local b = H.getComponent(u, 'b') return H.getButtonOnClickAction(b), H.getButtonOnClickedAction(b)"), "nil, nil");
}

// A dynamic font makes the glyphs of texts set by scripts; an edit text cut inside a UTF-8
// character is decoded and walked without reading past its end
TEST_F(HUDComponentCaseTest, DynamicFontGlyphsAndCutCharacters)
{
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    // The parentheses around the first iterator keep this from being parsed as a function
    // declaration. A file that cannot be opened gives an empty string, which the next line turns
    // into a failure.
    const std::string sFont((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(sFont.empty());
    GFXFont *f = nullptr;
    ASSERT_TRUE(GFXFont::Create(GFXFont::kFontTypeDynamic, &f));
    ASSERT_TRUE(f->DynamicFontSetData(sFont.data(), uint32_t(sFont.size())));
    ASSERT_EQ(w->Call(USERS "H.newComponent(u, 6, 'e')"), "");
    HUDElement *e = Tagged("e");
    ASSERT_NE(e, nullptr);
    // The font must be on the element while the scripts set the texts, as the glyph checks at the
    // end depend on it.
    e->SetTextFont(f);
    // The text is 1 + 2 + 3 = 6 bytes, and the limit of 4 bytes keeps 'a', the two-byte character
    // and the first byte of the three-byte one. That makes three lead bytes, so position 5 is held
    // to 3. The part before the cursor is all 4 bytes and the part after it is empty.
    EXPECT_EQ(w->Call(USERS "local e = H.getComponent(u, 'e') H.setLabelText(e, 'AB') H.setEditTextEncoding(e, 1) "
                            "H.setEditTextMaxLength(e, 4) H.setEditText(e, 'a\xC3\xA9\xE2\x82\xAC') "
                            "local n = #H.getEditText(e) H.setEditCursorPosition(e, 5) local c = H.getEditCursorPosition(e) "
                            "return n, c, #H.getEditTextBeforeCursor(e), H.getEditTextAfterCursor(e) == ''"),
              "4, 3, 4, true");
    // 'A' comes from the first text and 0xE9 from the two-byte character in the cut one, so the
    // bytes before the cut were decoded as UTF-8.
    EXPECT_NE(f->GetGlyphIndexFromCharCode('A'), 0);
    EXPECT_NE(f->GetGlyphIndexFromCharCode(0xE9), 0);
    e->SetTextFont(nullptr);
    f->Release();
}

// A generated Ogg movie of 60 grey frames at 16 frames/s, its passes run by the test: 2.5 s in, the
// cursor reads 2500 and the progress lies between 0 and 255
TEST(AIScriptAPI_HUDMovies, CursorAndProgressOfAPlayingClip)
{
    VelmoTest::ScriptWorld w;
    VelmoTest::MovieSandbox s;
    // Its passes are run by hand in the loop below, which makes the time each pass adds a fixed
    // number and not the wall clock.
    MOVPlayerThread oPlayer;
    VelmoTest::MovieFixture o;
    o.iFrames = 60;
    // 1/16 s is exact in a float, so adding it up leaves no rounding error and the cursor can be
    // compared for equality further down.
    o.iFpsNumerator = 16;
    o.aColors.assign(60, { 96, 128, 128 });
    MOVMovie *m = s.Load("Grey", VelmoTest::MakeMovie(o));
    ASSERT_NE(m, nullptr);
    oPlayer.RegisterMovie(m);
    ASSERT_EQ(w.Call(USERS "H.newComponent(u, 7, 'm') H.newComponent(u, 4, 'l')"), "");
    HUDElement *c = w.pUser->GetHUDTree()->GetElementFromTag("m");
    HUDElement *l = w.pUser->GetHUDTree()->GetElementFromTag("l");
    ASSERT_TRUE(c && l);
    c->MovieSetClip(m);
    l->MovieSetClip(m);                                             // not a movie: read as none
    m->GetTexture();                                                // starts on first use
    // 40 passes: the first adds no time, the other 39 add 39 / 16 = 2.4375 s. The cursor then
    // reads 2.5 s, which is 40 frames of 1/16 s.
    for (int i = 0; i < 40; ++i)
    {
        oPlayer.RunOneFrame(i == 0 ? 0.0f : 1.0f / 16.0f);
        m->GetTexture();
    }
    ASSERT_EQ(m->GetPlaybackCursorInSeconds(), 2.5f);
    // The script gets the cursor in milliseconds, 2.5 s as 2500, and progress on a scale that ends
    // at 255. The label holds the same clip but is no movie, so both of its answers are 0.
    EXPECT_EQ(w.Call(USERS "local m, l = H.getComponent(u, 'm'), H.getComponent(u, 'l') local p = H.getMoviePlaybackProgress(m) "
                           "return H.getMoviePlaybackCursor(m), p > 0 and p < 255, H.getMovieBufferingProgress(m), H.getMoviePlaybackCursor(l), "
                           "H.getMoviePlaybackProgress(l)"),
              "2500, true, 255, 0, 0");
    EXPECT_FLOAT_EQ(AIScriptAPI_HUD::GetMoviePlaybackProgress(c), m->GetPlaybackProgress());
    // Both elements let go of the clip before it is unregistered and released, so neither is left
    // with it when the test's reference ends.
    c->MovieSetClip(nullptr);
    l->MovieSetClip(nullptr);
    oPlayer.UnregisterMovie(m);
    m->Release();
}

} // namespace
