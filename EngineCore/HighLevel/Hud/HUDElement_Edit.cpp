// The edit kind: a text with a byte cursor, in ASCII or UTF-8, typed into and deleted from
// character by character, and the cursor position nearest to a point.

#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/LowLevel/Core/ConstString.h"
#include "EngineCore/LowLevel/Core/Unicode.h"
#include "EngineCore/LowLevel/Graphics/GFXFont.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

// Edits a text in place around one cursor and finds the cursor position nearest to a point. The
// shared state is sText and iEditCursor, a byte offset even in UTF-8; character counts are
// converted on the way in and out. An edit calls ClampEditCursor, changes sText, then drops the
// cached look of the text, and an insertion also asks for missing glyphs before it steps the
// cursor. The nearest-position search is const: it lays the text out afresh and returns a position
// without moving the cursor.
constexpr uint16_t kNoCursor = 0xFFFF;
// Same value as kNoCursor but another meaning: in a glyph list it is an entry that ends a line and
// adds no width.
constexpr uint16_t kBreakMarker = 0xFFFF;

// Saturates instead of wrapping: 70000 gives 65535, where a plain cast would give 4464.
uint16_t Clamp16( uint32_t i ) { return i < 0xFFFF ? uint16_t(i) : uint16_t(0xFFFF); }

} // namespace

// Gives 0 in UTF-8 for a byte that starts no character, so callers that advance by the result must
// handle a step of 0. The index must lie inside the text.
uint8_t HUDElement::EditCharBytesAt( uint32_t i ) const
{
    if (iEncoding != 1) return 1;
    return Unicode::UTF8CharByteCount(reinterpret_cast<const unsigned char *>(sText.GetBuffer()) + i);
}

// One past the length is still allowed: with 5 bytes, 6 stays 6 and 9 becomes 6.
uint16_t HUDElement::SelectionBound( uint16_t i ) const
{
    const uint32_t iMax = sText.GetLength() + 1;
    return i > iMax ? Clamp16(iMax) : i;
}

// Text

void HUDElement::EditSetText( const String &s )
{
    // Setting an equal text leaves the cursor where it is; a different one puts it at the end.
    if (s == sText) return;
    sText = s.GetLength() >= iEditMaxLength ? s.Left(iEditMaxLength) : s;
    iEditCursor = Clamp16(sText.GetLength());
    InvalidateTextVBCache();
    GenerateMissingFontGlyphs();
}

void HUDElement::EditAddCharAfterCursor( char c )
{
    ClampEditCursor();
    if (sText.GetLength() >= iEditMaxLength) return;
    sText.InsertData(ConstString(&c, 2), iEditCursor);
    // The look of the text changed with it, and a dynamic font may lack the new glyph.
    InvalidateTextVBCache();
    GenerateMissingFontGlyphs();
    EditIncreaseCursorPos();
}

// Inserts all n bytes or none. The cursor then moves by one character, not by n, so p is meant to
// hold a single character. The 64-bit sum keeps a huge n from wrapping past the limit.
void HUDElement::EditAddCharAfterCursor( const char *p, uint32_t n )
{
    ClampEditCursor();
    if (p == nullptr || n == 0 || uint64_t(sText.GetLength()) + n > iEditMaxLength) return;
    sText.InsertData(ConstString(p, n + 1), iEditCursor);
    InvalidateTextVBCache();
    GenerateMissingFontGlyphs();
    EditIncreaseCursorPos();
}

void HUDElement::EditRemoveCharAfterCursor( )
{
    ClampEditCursor();
    const uint32_t L = sText.GetLength();
    if (L == 0 || iEditCursor >= L) return;
    uint32_t n = EditCharBytesAt(iEditCursor);
    // A text that ends inside a character loses only the bytes that exist.
    if (n > L - iEditCursor) n = L - iEditCursor;
    // The cursor stands on a byte that starts no character, so nothing is removed and the cache
    // stays valid.
    if (n == 0) return;
    sText.RemoveData(iEditCursor, n);
    InvalidateTextVBCache();
}

// Steps back one character, then deletes forward. In UTF-8 "aé" with the cursor at 3, the step
// passes the continuation byte and stops at 1, and two bytes go.
void HUDElement::EditRemoveCharBeforeCursor( )
{
    ClampEditCursor();
    if (sText.IsEmpty() || iEditCursor == 0) return;
    EditDecreaseCursorPos();
    EditRemoveCharAfterCursor();
}

String HUDElement::EditGetTextBeforeCursor( ) const
{
    const uint32_t L = sText.GetLength(), c = iEditCursor < L ? iEditCursor : L;
    if (L == 0 || c == kNoCursor) return String();
    return sText.Left(c);
}

String HUDElement::EditGetTextAfterCursor( ) const
{
    const uint32_t L = sText.GetLength(), c = iEditCursor < L ? iEditCursor : L;
    if (L == 0 || c == kNoCursor || c >= L) return String();
    return sText.Right(L - c);
}

// Cursor

uint16_t HUDElement::EditGetCursorPos( bool bCharacters ) const
{
    const uint32_t L = sText.GetLength(), c = iEditCursor < L ? iEditCursor : L;
    if (!bCharacters || iEncoding != 1) return uint16_t(c);
    uint32_t iSum = 0, n = 0;
    // Counts the characters that start before the cursor: byte 3 in "aé" gives 2. A byte that
    // starts nothing ends the count early, as a step of 0 would loop forever.
    while (iSum < c)
    {
        const uint8_t k = EditCharBytesAt(iSum);
        if (k == 0) break;
        iSum += k;
        ++n;
    }
    return Clamp16(n);
}

void HUDElement::EditSetCursorPos( uint16_t i, bool bCharacters )
{
    ClampEditCursor();
    if (bCharacters && iEncoding == 1)
    {
        // Characters differ in length, so the walk begins at byte 0. EditIncreaseCursorPos calls
        // back with bCharacters false, which keeps the two from recursing endlessly.
        iEditCursor = 0;
        for (uint32_t k = 0; k < i; ++k)
        {
            const uint16_t iBefore = iEditCursor;
            EditIncreaseCursorPos();
            if (iEditCursor == iBefore) break;                      // at the end, or on a byte that starts nothing
        }
        return;
    }
    const uint32_t L = sText.GetLength();
    iEditCursor = i < L ? i : Clamp16(L);
}

void HUDElement::EditIncreaseCursorPos( )
{
    ClampEditCursor();
    const uint32_t L = sText.GetLength();
    if (L == 0 || iEditCursor == kNoCursor || iEditCursor >= L) return;
    // The sum is made in 32 bits, and EditSetCursorPos limits it to the length, so a character cut
    // off at the end of the text leaves the cursor at the end.
    const uint32_t i = uint32_t(iEditCursor) + EditCharBytesAt(iEditCursor);
    EditSetCursorPos(Clamp16(i), false);
}

void HUDElement::EditDecreaseCursorPos( )
{
    ClampEditCursor();
    if (sText.IsEmpty() || iEditCursor == 0) return;
    --iEditCursor;
    if (iEncoding != 1) return;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(sText.GetBuffer());
    while (iEditCursor > 0 && Unicode::UTF8CharByteCount(p + iEditCursor) == 0) --iEditCursor;
}

// Nearest cursor position: the text laid out as its line count lays it out, then the glyph whose
// left edge is nearest on the nearest line.
uint16_t HUDElement::EditFindNearestCursorPos( const Vector2 &g ) const
{
    const uint32_t L = sText.GetLength();
    // The current cursor is the answer whenever the layout can't be made.
    uint16_t iResult = uint16_t(iEditCursor < L ? iEditCursor : L);
    if (pFont == nullptr || L == 0) return iResult;
    const float x = pTree ? pTree->GetViewportAspectRatioInv() : 1.0f;
    const float fAspect = pTree ? pTree->GetViewportAspectRatio() : 1.0f;
    const Vector2 a = LocalToGlobal(Vector2(-1.0f, -1.0f), x), b = LocalToGlobal(Vector2(1.0f, 1.0f), x);
    const float Wg = b.x - a.x, Hg = b.y - a.y;

    const uint64_t iCapacity = 2ull * L + 1ull;
    if (iCapacity > 0xFFFFFFFEull) return iResult;
    Array<uint16_t, kMemHUD> aGlyphs;
    Array<Vector2, kMemHUD> aPositions;
    Array<float, kMemHUD> aWidths;
    if (aGlyphs.AddEmpty(uint32_t(iCapacity), false) == kInvalidIndex || aPositions.AddEmpty(uint32_t(iCapacity), true) == kInvalidIndex ||
        aWidths.AddEmpty(uint32_t(iCapacity), true) == kInvalidIndex) return iResult;
    for (float &w : aWidths) w = 0.0f;

    const bool bUTF8 = iEncoding == 1;
    uint32_t n = 0;
    uint16_t iCursor = kNoCursor;
    if (!pFont->ConvertTextToGlyphList(aGlyphs.GetData(), aGlyphs.GetCount(), n, sText.GetBuffer(), L, iCursor, bUTF8)) return iResult;
    bool bTruncated = false;
    const uint32_t B = pFont->ComputeGlyphListBreaks(aGlyphs.GetData(), aGlyphs.GetCount(), n, iCase == 1, fLetterSpacing, fLineSpacing,
                                                     fTextHeight, SafeRatio(Wg, Hg) * fAspect, false, bTruncated, iCursor,
                                                     aPositions.GetData(), aWidths.GetData());
    if (n == 0) return iResult;

    // Line widths, given to every glyph of the line (its ending glyph included)
    Array<float, kMemHUD> aLineWidths;
    if (aLineWidths.AddEmpty(n, true) == kInvalidIndex) return iResult;
    const uint16_t LF = pFont->GetGlyphIndexFromCharCode(10);
    uint32_t iStart = 0, iLines = 0;
    float fSum = 0.0f;
    // Sums each line, then writes the sum back to its entries: widths 0.2, 0.3, a marker, 0.4
    // become 0.5, 0.5, 0.5, 0.4. The last line needs no ending glyph.
    for (uint32_t i = 0; i < n && iLines < B + 1; ++i)
    {
        const bool bEnd = aGlyphs[i] == LF || aGlyphs[i] == kBreakMarker;
        if (!bEnd) fSum += aWidths[i];
        if (!bEnd && i + 1 < n) continue;
        for (uint32_t k = iStart; k <= i; ++k) aLineWidths[k] = fSum;
        iStart = i + 1;
        fSum = 0.0f;
        ++iLines;
    }

    const float T = float(B) * fLineSpacing + float(B + 1) * fTextHeight;
    const float Y0 = (iVAlign == 0 && T < 0.999999f) ? 1.0f - T : 0.0f;
    const Vector2 q = GlobalToLocal(g, x);
    float fBestX = 9999.0f, fBestY = 9999.0f;
    for (uint32_t j = 0; j < n; ++j)
    {
        const Vector2 &v = aPositions[j];
        const float dy = std::fabs(q.y - v.y - fTextHeight / 2.0f + Y0);
        if (!(dy < fBestY)) continue;
        // Local space is 2 wide, from -1 to 1, so a line of width 0.5 shifts by 0.75 when centred
        // and by 1.5 when iHAlign is 2.
        const float fOffset = iHAlign == 0 ? 1.0f - aLineWidths[j] / 2.0f : (iHAlign == 2 ? 2.0f - aLineWidths[j] : 0.0f);
        const float dx = std::fabs(q.x - v.x - fOffset);
        // A gain of more than half a text height means a nearer line, so the best x of the line
        // before must not compete. The small margin lets the other glyphs of the same line pass
        // the test on dy.
        if (std::fabs(dy - fBestY) > fTextHeight / 2.0f) { fBestX = 9999.0f; fBestY = dy + 0.000001f; }
        if (dx < fBestX)
        {
            fBestX = dx + 0.000001f;
            // Right of the middle of the last glyph, the position after it is nearer than its left
            // edge.
            const bool bPastLast = j + 1 == n && q.x - fOffset > v.x + aWidths[j] / 2.0f;
            iResult = Clamp16(bPastLast ? j + 1 : j);
        }
    }
    return iResult;
}

}} // namespace Corvane::EngineCore
