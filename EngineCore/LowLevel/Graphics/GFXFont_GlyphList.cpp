// Glyph lists: text to glyph indexes, Arabic contextual shaping, right-to-left order, width and
// line breaking. All of them read the font's tables only and write nothing but their arguments.
#include "EngineCore/LowLevel/Graphics/GFXFont.h"
#include "EngineCore/LowLevel/Core/Unicode.h"
#include "EngineCore/LowLevel/Core/Vector2.h"

#include <cstring>
#include <memory>

namespace Corvane { namespace EngineCore {

namespace {

// One UTF-8 sequence at the offset; near the end of the text it is decoded from a zero-padded copy,
// so that a truncated sequence fails instead of reading past the text.
uint32_t DecodeAt( const unsigned char *p, uint32_t iLength, uint32_t iOffset, uint32_t &iCode )
{
    // A lead byte announces up to six bytes.
    unsigned char aTail[7] = { 0, 0, 0, 0, 0, 0, 0 };
    const unsigned char *q = p + iOffset;
    if (iLength - iOffset < 6) { std::memcpy(aTail, q, iLength - iOffset); q = aTail; }
    unsigned int iDecoded = 0;
    const uint32_t n = Unicode::UTF8toUCS4(q, &iDecoded);
    iCode = iDecoded;
    return n;
}

bool IsBreaker( uint32_t g )
{
    switch (g)
    {
    case 0x0A: case 0x20: case 0x21: case 0x22: case 0x28: case 0x29: case 0x2E: case 0x3A:
    case 0x3B: case 0x3C: case 0x3E: case 0x3F: case 0x40: case 0x5B: case 0x5D: case 0xBF:
        return true;
    default:
        return false;
    }
}

bool IsRightJoining( uint32_t g )
{
    switch (g)
    {
    case 0x94: case 0x95: case 0x96: case 0x97: case 0xC4: case 0xCF: case 0xD0: case 0xD1: case 0xD2: case 0xE8: case 0xF8:
        return true;
    default:
        return false;
    }
}

bool IsDigitGlyph( uint16_t g ) { return g >= 0x30 && g <= 0x39; }

} // namespace

// ---------------------------------------------------------------------------------------------
// Conversion

bool GFXFont::ConvertTextToGlyphList( uint16_t *pGlyphs, uint32_t iCapacity, uint32_t &iCount, const char *pText,
                                      uint32_t iLength, uint16_t &iCursor, bool bUTF8 ) const
{
    iCount = 0;
    if (pGlyphs == nullptr || iCapacity == 0) return false;
    pGlyphs[0] = 0;
    if (pText == nullptr) iLength = 0;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(pText);
    const uint32_t iMax = iCapacity - 1;                    // room left for the terminator

    if (eFontType == kFontTypeNumeric)
    {
        iCount = iLength < iMax ? iLength : iMax;
        for (uint32_t i = 0; i < iCount; ++i) pGlyphs[i] = GetGlyphIndexFromCharCode(p[i]);
        pGlyphs[iCount] = 0;
        return true;
    }
    if (eFontType == kFontTypeNone || (eFontType == kFontTypeDynamic && pFace == nullptr) || eFontType > kFontTypeDynamic) return false;

    // A character without glyph shows as 32 in a static font, as the space's own glyph in a dynamic one.
    uint16_t iMissing = 32;
    if (eFontType == kFontTypeDynamic)
    {
        const uint16_t iSpace = GetGlyphIndexFromCharCode(32);
        if (iSpace != kGlyphNone) iMissing = iSpace;
    }

    if (!bUTF8)
    {
        iCount = iLength < iMax ? iLength : iMax;
        for (uint32_t i = 0; i < iCount; ++i)
        {
            // A dynamic font's glyph indexes are slots, not bytes: each byte is looked up as a code point.
            uint16_t g = p[i];
            if (eFontType == kFontTypeDynamic && (g = GetGlyphIndexFromCharCode(p[i])) == kGlyphNone) g = iMissing;
            pGlyphs[i] = g;
        }
        pGlyphs[iCount] = 0;
        return true;
    }

    const bool bArabic = eCodePage == kCodePageArabic;
    uint32_t iPrevious = 0, iBeforePrevious = 0;
    uint32_t iOffset = 0;
    while (iOffset < iLength)
    {
        uint32_t iCode = 0;
        const uint32_t n = DecodeAt(p, iLength, iOffset, iCode);
        uint16_t g;
        if (bArabic && iPrevious == 0x0644 && (iCode == 0x0627 || iCode == 0x0625 || iCode == 0x0623) && iCount > 0)
        {
            // Lam then alef: the lam's glyph is taken back and both become one ligature.
            --iCount;
            const bool bIsolated = iBeforePrevious <= 0x1E || iBeforePrevious == 0x20 || iBeforePrevious == 0xA0
                                || iCode == 0x0625 || iCode == 0x0623;
            g = bIsolated ? 0x7F : 0x1F;
        }
        else
        {
            if (iCount >= iMax) break;
            g = GetGlyphIndexFromCharCode(iCode);
        }
        if (iCursor == iOffset) iCursor = uint16_t(iCount);
        if (g == kGlyphNone) g = iMissing;
        pGlyphs[iCount++] = g;
        iBeforePrevious = iPrevious;
        iPrevious = iCode;
        if (n == 0) break;                                  // an invalid sequence ends after its glyph
        iOffset += n;
    }
    if (iCursor != 0xFFFF && iCursor > iCount) iCursor = uint16_t(iCount);
    pGlyphs[iCount] = 0;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Shaping and order

bool GFXFont::ConvertGlyphListToCursive( uint16_t *pGlyphs, uint32_t iFirst, uint32_t iCount ) const
{
    if (eFontType == kFontTypeNumeric || (eFontType == kFontTypeStatic && eCodePage != kCodePageArabic)) return true;
    if (eFontType != kFontTypeStatic || pGlyphs == nullptr) return false;
    const uint32_t iEnd = iFirst + iCount;
    for (uint32_t i = iFirst; i < iEnd; ++i)
    {
        const uint8_t g = uint8_t(pGlyphs[i] & 0xFF);
        if (g < 0xC0) continue;
        // Left to right in place: the previous glyph is already shaped.
        const uint32_t iPrev = i == iFirst ? 0x20u : (pGlyphs[i - 1] & 0xFFu);
        const uint32_t iNext = i + 1 == iEnd ? 0x20u : (pGlyphs[i + 1] & 0xFFu);
        const bool bBackward = !IsBreaker(iPrev) && !IsRightJoining(iPrev);
        const bool bForward = !IsBreaker(iNext);
        if (bBackward && bForward)  pGlyphs[i] = GetArabicForm(g, 2);
        else if (bBackward)         pGlyphs[i] = GetArabicForm(g, 3);
        else if (bForward)          pGlyphs[i] = GetArabicForm(g, 1);
    }
    return true;
}

bool GFXFont::ConvertGlyphListToRTL( uint16_t *pGlyphs, uint32_t iFirst, uint32_t iCount ) const
{
    if (eFontType == kFontTypeNumeric) return true;
    if (eFontType != kFontTypeStatic || pGlyphs == nullptr) return false;
    if (iCount < 2) return true;

    // The range is copied aside (on the stack when short) and written back reversed, digit runs kept.
    uint16_t aLocal[256];
    std::unique_ptr<uint16_t[]> pHeap;
    uint16_t *pCopy = aLocal;
    if (iCount > 256) { pHeap.reset(new uint16_t[iCount]); pCopy = pHeap.get(); }
    std::memcpy(pCopy, pGlyphs + iFirst, size_t(iCount) * sizeof(uint16_t));

    uint16_t *pOut = pGlyphs + iFirst;
    int64_t k = int64_t(iCount) - 1;
    while (k >= 0)
    {
        if (!IsDigitGlyph(pCopy[k])) { *pOut++ = pCopy[k--]; continue; }
        int64_t j = k;
        while (j > 0 && IsDigitGlyph(pCopy[j - 1])) --j;
        for (int64_t m = j; m <= k; ++m) *pOut++ = pCopy[m];
        k = j - 1;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Measuring and breaking

float GFXFont::ComputeGlyphListWidth( const uint16_t *pGlyphs, bool bFixedWidth, float fLetterSpacing, uint32_t iFirst, uint32_t iCount ) const
{
    if (pGlyphs == nullptr) return 0.0f;
    const uint16_t iCR = GetGlyphIndexFromCharCode(13);
    uint32_t n = 0, iSum = 0;
    for (uint32_t i = iFirst, iEnd = iFirst + iCount; i < iEnd; ++i)
    {
        const uint16_t g = pGlyphs[i];
        if (g == iCR) continue;
        ++n;
        iSum += bFixedWidth ? 255u : GetGlyphWidthByte(g);
    }
    if (n == 0) return 0.0f;
    return float(iSum) * (1.0f / 255.0f) + fLetterSpacing * float(n - 1);
}

// One pass over the list, markers inserted in place. A break taken at an overflowing space, tab or
// line feed, and a line feed that fits, leave the break pending at that glyph: when the next word
// then overflows before another break opportunity, the break is taken again at the same place,
// counting one more line (and one more line advance) than the list shows. The HUD's line counts
// follow this, so it is kept.
uint32_t GFXFont::ComputeGlyphListBreaks( uint16_t *pGlyphs, uint32_t iCapacity, uint32_t &iCount, bool bFixedWidth,
                                          float fLetterSpacing, float fLineSpacing, float fTextHeight, float fBoxAspect,
                                          bool bTruncate, bool &bTruncated, uint16_t &iCursor,
                                          Vector2 *pPositions, float *pWidths ) const
{
    bTruncated = false;
    if (pGlyphs == nullptr || iCount == 0) return 0;
    if (iCount > iCapacity) iCount = iCapacity;

    const float LA = (fLineSpacing + 1.0f) * fTextHeight;
    const float L = fBoxAspect * (fTextHeight != 0.0f ? 1.0f / fTextHeight : 0.0f);
    const float LS = fLetterSpacing;
    const uint16_t SPACE = GetGlyphIndexFromCharCode(32), LF = GetGlyphIndexFromCharCode(10);
    const uint16_t CR = GetGlyphIndexFromCharCode(13), TAB = GetGlyphIndexFromCharCode(9);

    float x = 0.0f, y = fTextHeight;
    uint32_t iLines = 0, iLastBreak = 0, iRun = 0;
    bool bPending = false, bPunctuation = false;

    // Makes room for a marker at i; false, the list cut there and marked truncated, when the
    // capacity (count, marker and terminator) would be exceeded.
    auto Insert = [&]( uint32_t i ) {
        if (uint64_t(iCount) + 2 > iCapacity)
        {
            iCount = i;
            bTruncated = true;
            return false;
        }
        // The entry after the list (its terminator) moves up too.
        std::memmove(pGlyphs + i + 1, pGlyphs + i, size_t(iCount - i + 1) * sizeof(uint16_t));
        pGlyphs[i] = kGlyphLineBreak;
        ++iCount;
        if (iCursor != 0xFFFF && iCursor > i) ++iCursor;
        return true;
    };

    for (uint32_t i = 0; i < iCount; ++i)
    {
        uint16_t g = pGlyphs[i];
        if (g == CR) continue;
        const float w = bFixedWidth ? 1.0f : GetGlyphWidth(g);
        if (pPositions) pPositions[i] = Vector2(2.0f * x / L - 1.0f, 1.0f - 2.0f * y);
        if (pWidths) pWidths[i] = 2.0f * w / L;
        ++iRun;
        x += w;

        if (x < L)
        {
            if (g == LF)
            {
                ++iLines; x = 0.0f; y += LA;
                bPending = true; bPunctuation = false; iLastBreak = i; iRun = 0;
            }
            else if (g == TAB)
            {
                pGlyphs[i] = SPACE;
                bPending = true; bPunctuation = false; x += LS; iLastBreak = i; iRun = 0;
            }
            else if (g == SPACE)
            {
                bPending = true; bPunctuation = false; x += LS; iLastBreak = i; iRun = 0;
            }
            else if ((g == 0x2E || g == 0x2C || g == 0x21) && (!bPending || bPunctuation))
            {
                bPending = true; bPunctuation = true; x += LS; iLastBreak = i; iRun = 0;
            }
            else x += LS;
        }
        else if (g == LF || g == SPACE || g == TAB)
        {
            pGlyphs[i] = kGlyphLineBreak;
            ++iLines; x = 0.0f; y += LA;
            bPending = true; iLastBreak = i; iRun = 0;
        }
        else if (bPending && bPunctuation)
        {
            if (!Insert(iLastBreak + 1)) return iLines;
            ++iLines; x = 0.0f; y += LA;
            bPending = false; iRun = 0;
            i = iLastBreak + 1;
        }
        else if (bPending)
        {
            pGlyphs[iLastBreak] = kGlyphLineBreak;
            ++iLines; x = 0.0f; y += LA;
            bPending = false; iRun = 0;
            i = iLastBreak;
        }
        else if (i > 0)
        {
            // A word longer than the line: broken before the glyph, which starts the new line.
            if (!Insert(i)) return iLines;
            ++iLines;
            bPending = false;
            x = w + LS;
            iRun = 1;
            y += LA;
            ++i;
            if (pPositions) pPositions[i] = Vector2(-1.0f, 1.0f - 2.0f * y);
            if (pWidths) pWidths[i] = 2.0f * w / L;
        }
        else
        {
            if (!bTruncate) return iLines;
            pGlyphs[0] = kGlyphLineBreak;
            iCount = 0;
            bTruncated = true;
            return 0;
        }

        if (bTruncate && y > 1.0001f)
        {
            const uint32_t iCut = bPending ? iLastBreak : i + 1 - iRun;
            if (iCut < iCapacity) pGlyphs[iCut] = kGlyphLineBreak;
            iCount = iCut;
            bTruncated = true;
            return iLines ? iLines - 1 : 0;
        }
    }
    return iLines;
}

}} // namespace Corvane::EngineCore
