/*
 * Exercises the edit operations of a HUDElement in a fresh HUDTree for each test, without starting
 * the Kernel. The two table-driven tests load a text, put the cursor somewhere, run one lambda and
 * then compare the text and the byte cursor. All rows of a table share one element, so each row
 * has to set the state it depends on. The last test checks how a point on the element maps to a
 * cursor position.
 */
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXFont.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Corvane::EngineCore;

namespace {

// Turns bytes into hex, so that a failed comparison stays readable even when the text is malformed
// UTF-8. "a\xC3\xA9" gives "61 C3 A9"; an empty text gives an empty string.
std::string Hex( const String &s )
{
    std::string r;
    // Four bytes fit the longest piece: a space, two digits and the terminator.
    char a[4];
    // The cast to uint8_t matters where char is signed: without it 0xC3 would be printed as a
    // sign-extended int and cut to the size of the buffer.
    for (uint32_t i = 0; i < s.GetLength(); ++i) { std::snprintf(a, sizeof(a), i ? " %02X" : "%02X", uint8_t(s.GetAt(i))); r += a; }
    return r;
}

// The tree makes the element, so TearDown releases only the tree and no test releases e itself.
class HUDEditTest : public ::testing::Test
{
protected:
    void SetUp( ) override      { t = Memory::New<HUDTree>(); e = t->CreateElement(HUDElement::kComponentTypeEdit, nullptr); }
    void TearDown( ) override   { t->Release(); }
    HUDTree    *t = nullptr;
    HUDElement *e = nullptr;
};

} // namespace

TEST_F(HUDEditTest, OperationsInAsciiAndUtf8)
{
    // Each case: encoding, text, cursor (bytes), maximum, the operation; then the bytes and the cursor
    struct Case { const char *pName; uint8_t iEncoding; const char *pText; uint16_t iCursor, iMax;
                  std::function<void ( HUDElement * )> f; const char *pBytes; uint16_t iAfter; };
    // Encoding 0 treats each byte as a character, encoding 1 reads UTF-8. With the bytes 61 C3 A9
    // 7A and the cursor at 3, backspace in UTF-8 removes C3 A9 and leaves the cursor at 1; in
    // encoding 0 it removes A9 alone and leaves it at 2. An insertion that does not fit is refused
    // whole: two bytes into "ab" with a maximum of 3 change nothing.
    const Case aCases[] = {
        { "full", 0, "abc", 3, 3, []( HUDElement *p ) { p->EditAddCharAfterCursor('x'); }, "61 62 63", 3 },
        { "set cut", 0, "", 0, 3, []( HUDElement *p ) { p->EditSetText("abcxyz"); }, "61 62 63", 3 },
        { "set", 0, "q", 0, 10, []( HUDElement *p ) { p->EditSetText("abc"); }, "61 62 63", 3 },
        { "type", 0, "ac", 1, 10, []( HUDElement *p ) { p->EditAddCharAfterCursor('b'); }, "61 62 63", 2 },
        { "type empty", 0, "", 0, 10, []( HUDElement *p ) { p->EditAddCharAfterCursor('z'); }, "7A", 1 },
        { "utf8 back", 1, "a\xC3\xA9", 3, 10, []( HUDElement *p ) { p->EditDecreaseCursorPos(); }, "61 C3 A9", 1 },
        { "utf8 remove", 1, "a\xC3\xA9", 1, 10, []( HUDElement *p ) { p->EditRemoveCharAfterCursor(); }, "61", 1 },
        { "utf8 insert", 1, "ab", 1, 10, []( HUDElement *p ) { p->EditAddCharAfterCursor("\xC3\xA9", 2); }, "61 C3 A9 62", 3 },
        { "utf8 insert full", 1, "ab", 1, 3, []( HUDElement *p ) { p->EditAddCharAfterCursor("\xC3\xA9", 2); }, "61 62", 1 },
        { "utf8 insert none", 1, "ab", 1, 10, []( HUDElement *p ) { p->EditAddCharAfterCursor("x", 0); }, "61 62", 1 },
        { "utf8 high byte", 1, "ab", 1, 10, []( HUDElement *p ) { p->EditAddCharAfterCursor(char(0xA9)); }, "61 A9 62", 1 },
        { "utf8 backspace", 1, "a\xC3\xA9z", 3, 10, []( HUDElement *p ) { p->EditRemoveCharBeforeCursor(); }, "61 7A", 1 },
        { "ascii backspace", 0, "a\xC3\xA9z", 3, 10, []( HUDElement *p ) { p->EditRemoveCharBeforeCursor(); }, "61 C3 7A", 2 },
        { "backspace at 0", 0, "abc", 0, 10, []( HUDElement *p ) { p->EditRemoveCharBeforeCursor(); }, "61 62 63", 0 },
        { "delete at end", 0, "abc", 3, 10, []( HUDElement *p ) { p->EditRemoveCharAfterCursor(); }, "61 62 63", 3 },
        { "cut character", 1, "a\xE2\x82", 1, 10, []( HUDElement *p ) { p->EditRemoveCharAfterCursor(); }, "61", 1 },
        { "continuation", 1, "a\x82z", 1, 10, []( HUDElement *p ) { p->EditRemoveCharAfterCursor(); }, "61 82 7A", 1 },
        { "five bytes", 1, "\xF8\x80\x80\x80\x80x", 0, 10, []( HUDElement *p ) { p->EditIncreaseCursorPos(); }, "F8 80 80 80 80 78", 5 },
        { "six bytes", 1, "\xFC\x80\x80\x80\x80\x80x", 0, 10, []( HUDElement *p ) { p->EditIncreaseCursorPos(); }, "FC 80 80 80 80 80 78", 6 },
        { "six bytes back", 1, "\xFC\x80\x80\x80\x80\x80x", 6, 10, []( HUDElement *p ) { p->EditDecreaseCursorPos(); }, "FC 80 80 80 80 80 78", 0 },
        { "stuck on a continuation", 1, "\x80\x80", 0, 10, []( HUDElement *p ) { p->EditIncreaseCursorPos(); }, "80 80", 0 },
        { "ascii chars", 0, "abc", 0, 10, []( HUDElement *p ) { p->EditSetCursorPos(10, true); }, "61 62 63", 3 },
        { "utf8 chars", 1, "a\xC3\xA9z", 0, 10, []( HUDElement *p ) { p->EditSetCursorPos(2, true); }, "61 C3 A9 7A", 3 },
        { "utf8 chars past", 1, "a\xC3\xA9z", 0, 10, []( HUDElement *p ) { p->EditSetCursorPos(9, true); }, "61 C3 A9 7A", 4 },
        { "bytes past", 1, "abc", 0, 10, []( HUDElement *p ) { p->EditSetCursorPos(9); }, "61 62 63", 3 },
        { "secure", 0, "abc", 1, 10, []( HUDElement *p ) { p->EditSetSecure(true); }, "61 62 63", 1 },
    };
    for (const Case &c : aCases)
    {
        // Lifts the small maximum left by the previous row, for example 3, before this row's text
        // is loaded.
        e->EditSetMaxLength(1024);
        e->LabelSetText(c.pText);
        // The label setter leaves the cursor where it was, so the cursor is placed here, and after
        // the text, because the position is limited to the text's length: 9 in "abc" becomes 3.
        e->EditSetCursorPos(c.iCursor);
        e->EditSetTextEncoding(c.iEncoding);
        // The row's own maximum comes last, so it governs the tested operation and not the
        // preparation.
        e->EditSetMaxLength(c.iMax);
        c.f(e);
        EXPECT_EQ(Hex(e->EditGetText()), c.pBytes) << c.pName;
        EXPECT_EQ(e->EditGetCursorPos(false), c.iAfter) << c.pName;
        // Secure mode would otherwise carry over to the next row, as the element is reused.
        e->EditSetSecure(false);
    }
}

TEST_F(HUDEditTest, CursorInCharactersTextsAroundItAndSelection)
{
    e->EditSetTextEncoding(1);
    e->EditSetText("a\xC3\xA9z");
    EXPECT_EQ(e->EditGetCursorPos(false), 4u);
    EXPECT_EQ(e->EditGetCursorPos(true), 3u);
    // From byte 4 the first step passes 'z' and stops at 3; the second passes both bytes of C3 A9
    // and stops at 1.
    e->EditDecreaseCursorPos();
    e->EditDecreaseCursorPos();
    EXPECT_EQ(e->EditGetCursorPos(false), 1u);
    EXPECT_EQ(e->EditGetCursorPos(true), 1u);
    // EditSetText leaves the cursor at the end, so the whole text lies before it.
    e->EditSetText("hello");
    EXPECT_EQ(e->EditGetTextBeforeCursor(), String("hello"));
    EXPECT_TRUE(e->EditGetTextAfterCursor().IsEmpty());
    e->EditSetCursorPos(0);
    EXPECT_TRUE(e->EditGetTextBeforeCursor().IsEmpty());
    EXPECT_EQ(e->EditGetTextAfterCursor(), String("hello"));
    // A start past the text is stored as 6, the length of 5 plus one. The end keeps 3 although it
    // now lies before the start; the two are not put in order.
    e->EditSetSelectionStart(50);
    e->EditSetSelectionEnd(3);
    EXPECT_EQ(e->EditGetSelectionStart(), 6u);
    EXPECT_EQ(e->EditGetSelectionEnd(), 3u);
    // A new maximum does not cut the text
    e->EditSetTextMaxChars(2);
    EXPECT_EQ(e->EditGetText(), String("hello"));
    EXPECT_EQ(e->EditGetTextMaxChars(), 2u);
}

// "hello" leaves the cursor at 5, then "hi" shortens the text to 2 bytes. Each operation must act
// as if the cursor were at 2: backspace removes 'i' and ends at 1, typing '!' ends at 3.
TEST_F(HUDEditTest, ACursorPastATextShortenedByAnotherFamilyIsBroughtBack)
{
    // The label setter shares the text and does not check the kind: the cursor is left past the end.
    struct Case { const char *pName; std::function<void ( HUDElement * )> f; const char *pText; uint16_t iCursor; };
    const Case aCases[] = {
        { "backspace", []( HUDElement *p ) { p->EditRemoveCharBeforeCursor(); }, "h", 1 },
        { "delete", []( HUDElement *p ) { p->EditRemoveCharAfterCursor(); }, "hi", 2 },
        { "type", []( HUDElement *p ) { p->EditAddCharAfterCursor('!'); }, "hi!", 3 },
        { "type bytes", []( HUDElement *p ) { p->EditAddCharAfterCursor("\xC3\xA9", 2); }, "hi\xC3\xA9", 4 },
        { "left", []( HUDElement *p ) { p->EditDecreaseCursorPos(); }, "hi", 1 },
        { "right", []( HUDElement *p ) { p->EditIncreaseCursorPos(); }, "hi", 2 },
        { "characters", []( HUDElement *p ) { EXPECT_EQ(p->EditGetCursorPos(true), 2u); }, "hi", 2 },
        { "around", []( HUDElement *p ) { EXPECT_EQ(p->EditGetTextBeforeCursor(), String("hi")); EXPECT_TRUE(p->EditGetTextAfterCursor().IsEmpty()); }, "hi", 2 },
    };
    for (const Case &c : aCases)
    {
        e->EditSetTextEncoding(1);
        e->EditSetText("hello");
        e->LabelSetText("hi");
        c.f(e);
        EXPECT_EQ(e->EditGetText(), String(c.pText)) << c.pName;
        EXPECT_EQ(e->EditGetCursorPos(false), c.iCursor) << c.pName;
    }
}

TEST_F(HUDEditTest, NearestCursorPositionsOnOneAndTwoLines)
{
    // A static font laid out with fixed advances: each glyph one text height wide. The edit is 2
    // wide and 0.5 high in a square viewport: 8 glyph slots of 0.25 each, from x = -1.
    GFXFont *f = nullptr;
    ASSERT_TRUE(GFXFont::Create(GFXFont::kFontTypeStatic, &f));
    e->SetSize(Vector2(2.0f, 0.5f));
    e->EditSetTextCase(1);
    // Without spacing, the glyph edges fall exactly on multiples of 0.25, which the expected
    // positions rely on.
    e->EditSetTextLetterSpacing(0.0f);
    e->EditSetText("abcd");
    e->EditSetCursorPos(2);
    EXPECT_EQ(e->EditFindNearestCursorPos(Vector2(0.0f, 0.0f)), 2u);            // no font: the cursor
    e->EditSetFont(f);
    struct Case { uint8_t iAlign; float x; uint16_t iPos; };
    // The result is the nearest glyph edge, not the glyph hit. Left-aligned edges are -1, -0.75,
    // -0.5, -0.25 and 0, so -0.55 gives 2 and -0.2 gives 3. Points outside the text give its first
    // or last position.
    const Case aCases[] = {
        { 1, -1.5f, 0 }, { 1, -0.55f, 2 }, { 1, -0.2f, 3 }, { 1, 0.5f, 4 },       // left: glyphs from -1
        { 0, -0.9f, 0 }, { 0, -0.05f, 2 }, { 0, 0.3f, 3 }, { 0, 0.45f, 4 },                         // centre: from -0.5
        { 2, -0.5f, 0 }, { 2, 0.45f, 2 }, { 2, 0.99f, 4 },                         // right: from 0
    };
    for (const Case &c : aCases)
    {
        e->EditSetTextHorizontalAlignment(c.iAlign);
        EXPECT_EQ(e->EditFindNearestCursorPos(Vector2(c.x, 0.0f)), c.iPos) << int(c.iAlign) << " " << c.x;
    }
    // Two lines: the line feed is glyph 4, the second line starts at 5
    e->EditSetTextHorizontalAlignment(1);
    e->EditSetText("abcd\nefgh");
    EXPECT_EQ(e->EditFindNearestCursorPos(Vector2(-0.99f, 0.25f * 0.25f)), 0u);
    // The height picks the line and x then picks the edge within it: -0.99 is nearest the line's
    // start at 5, and -0.5 is two glyphs further, at 7.
    EXPECT_EQ(e->EditFindNearestCursorPos(Vector2(-0.99f, -0.8f * 0.25f)), 5u);
    EXPECT_EQ(e->EditFindNearestCursorPos(Vector2(-0.5f, -0.8f * 0.25f)), 7u);
    // The edit lets go of the font first, then the test gives back the reference it got from
    // Create.
    e->EditSetFont(nullptr);
    f->Release();
}
