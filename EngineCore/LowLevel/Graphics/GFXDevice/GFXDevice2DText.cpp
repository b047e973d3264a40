// Text of the device's 2D mode: a string laid out in a box with a font (lines broken by the font,
// aligned, spaced, clipped at the bottom and optionally at the top of the box) and drawn as one
// textured quad per glyph, one draw per glyph page, then the caret.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDraw2D.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXFont.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

using Ctx = GFXDeviceContext;
// The largest 16-bit value stands for no caret, so it cannot serve as a caret position.
constexpr uint16_t kNoCaret = 0xFFFF;

// One line of the glyph list: its glyphs run from iStart to the next marker or line feed
struct Line
{
    uint32_t    iStart      = 0;
    // Counts carriage returns too, unlike iGlyphs. Loops over the list use this one, while caret
    // and visibility positions advance by iGlyphs.
    uint32_t    iLength     = 0;
    uint32_t    iGlyphs     = 0;            // glyphs that count (carriage returns do not)
    bool        bLineFeed   = false;        // ended by a line-feed glyph
    uint32_t    iNext       = 0;            // start of the following line
};

// Reads one line without changing the list, so callers walk the text by passing iNext back in. For
// the list A, B, marker, C, start 0 gives length 2 and iNext 3; start 3 gives length 1 and iNext
// 4, the end. A start past the end gives an empty line.
Line ReadLine( const uint16_t *pList, uint32_t iCount, uint32_t iStart, uint16_t iLF, uint16_t iCR, bool bSkipCR )
{
    Line l;
    l.iStart = std::min(iStart, iCount);
    uint32_t i = l.iStart;
    while (i < iCount && pList[i] != GFXFont::kGlyphLineBreak && pList[i] != iLF)
    {
        // Numeric fonts pass false for bSkipCR, so for them a glyph equal to iCR counts like any
        // other.
        if (!bSkipCR || pList[i] != iCR) ++l.iGlyphs;
        ++i;
    }
    l.iLength = i - l.iStart;
    l.bLineFeed = i < iCount && pList[i] == iLF;
    l.iNext = i < iCount ? i + 1 : iCount;
    return l;
}

} // namespace

bool GFXDevice::Draw2DText( const Vector2 &vMin, const Vector2 &vMax, float fRotation, const char *pText, bool bUTF8,
                            bool bRightToLeft, GFXFont *pFont, GFXColor oColor, uint8_t iBlendMode, float fTextHeight,
                            uint8_t iHAlign, uint8_t iVAlign, bool bFixedWidth, float fLetterSpacing, float fLineSpacing,
                            uint16_t iCaret, GFXColor oCaretColor, uint16_t iFirstVisible, uint16_t iEndVisible,
                            uint16_t iSelectionStart, uint16_t iSelectionEnd, float fClipLeft, float fClipRight,
                            float fClipTop, float fClipBottom, bool bMipmapFiltering, bool bUnused, GFXVertexBuffer *pTextCache )
{
    VELMO_GFX_JOURNAL_BOOL("Draw2DText", vMin, vMax, fRotation, pText, bUTF8, bRightToLeft, pFont, oColor, iBlendMode, fTextHeight,
                           iHAlign, iVAlign, bFixedWidth, fLetterSpacing, fLineSpacing, iCaret, oCaretColor, iFirstVisible, iEndVisible,
                           iSelectionStart, iSelectionEnd, fClipLeft, fClipRight, fClipTop, fClipBottom, bMipmapFiltering, bUnused, pTextCache)
    // Selection, left and right clips and the text cache play no part in drawing
    (void)iSelectionStart; (void)iSelectionEnd; (void)fClipLeft; (void)fClipRight; (void)bUnused; (void)pTextCache;

    // Preparation
    if (pText == nullptr) return true;
    if (pFont == nullptr) pFont = pDefaultFont;
    if (pFont == nullptr) return false;
    const bool bDynamic = pFont->IsDynamic();
    GFXTexture *pFontTexture = pFont->StaticFontGetTexture();
    // A dynamic font takes its textures page by page later on, so just the static one must have
    // its texture here. The mipmap test below relies on this when it reads pFontTexture.
    if (!bDynamic && pFontTexture == nullptr) return false;

    Ctx *c = Ctx::GetCurrent();
    GFXDraw2D::SetColor(*this, c, oColor, true);
    const bool bMipmaps = bMipmapFiltering && !oCaps.bNoMipmappedFontFiltering && !bDynamic && pFontTexture->GetMipCount() > 1;
    const uint32_t iPerGlyph = oCaps.bQuads ? 4 : 6;
    const float W = vMax.x - vMin.x, H = vMax.y - vMin.y, I = H * fTextHeight;
    Vector2 vCaretBottom(vMin.x, vMin.y + (H - I) * 0.5f), vCaretTop(vMin.x, vMax.y - (H - I) * 0.5f);
    // Captures the caret's ends by reference and so uses the last values stored in them. It draws
    // through Draw2DRectangle, which replaces texture, colour and model matrix, so it has to come
    // after the glyphs.
    auto DrawCaret = [&]( )
    {
        if (iCaret != kNoCaret)
            Draw2DRectangle(vCaretBottom, vCaretTop, 0.0f, false, oCaretColor, 0, nullptr, 0.0f, 0.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, 1.0f, 1.0f, 1, 1, 4);
        return true;
    };

    // Room for every glyph, one marker per glyph and the terminator: a page pass locks its glyphs
    // and markers, which can pass what the text length alone asks
    const uint64_t iLength = std::strlen(pText);
    // Three characters ask for 7 slots. The product with iPerGlyph is formed in 64 bits and
    // checked before it is narrowed.
    const uint64_t iSlots = 2 * iLength + 1;
    GFXVertexBuffer *pBuffer = GFXDraw2D::Buffer(*this);
    const uint32_t iOldCapacity = pBuffer ? pBuffer->GetVertexCount() : 0;
    if (iSlots * iPerGlyph > 0xFFFFFFFFu || !Check2DRenderingBuffer(uint32_t(iSlots * iPerGlyph))) return false;
    // The check may have replaced the buffer by a larger one, so the pointer is fetched again, and
    // the streams are set up anew when the size has changed.
    pBuffer = GFXDraw2D::Buffer(*this);
    if (pBuffer->GetVertexCount() != iOldCapacity) SetupVPU_Streams();

    if (iLength == 0)
    {
        if (iCaret == kNoCaret) return true;
        vCaretBottom.x = vCaretTop.x = iHAlign == 0 ? (vMin.x + vMax.x) * 0.5f : iHAlign == 2 ? vMax.x : vMin.x;
        return DrawCaret();
    }
    if (!(W > 1e-6f) || !(H > 1e-6f)) return DrawCaret();

    // Set-up: glyph positions are relative to the box's lower-left corner
    GFXDraw2D::SetBoxModelMatrix(*this, vMin, vMax, fRotation);
    {
        Matrix44 m = oModelMatrix;
        float *e = m;
        // Puts a shift by vMin in front of the box's rotation, so that (0, 0) in glyph coordinates
        // lands on the turned lower-left corner. Without rotation it simply adds vMin.
        e[12] += vMin.x * e[0] + vMin.y * e[4];
        e[13] += vMin.x * e[1] + vMin.y * e[5];
        GFXDraw2D::SetModelMatrix(*this, m);
    }
    // A reference to the device's matrix, not a copy. Caret positions are taken through it inside
    // the page loop, before DrawCaret replaces the matrix.
    const Matrix44 &M = oModelMatrix;
    SetupRS_Matrices();
    if (c != nullptr)
    {
        c->SetTextureStageState(Ctx::kTSAddressU, 0, Ctx::kAddressClamp);
        c->SetTextureStageState(Ctx::kTSAddressV, 0, Ctx::kAddressClamp);
        c->SetTextureStageState(Ctx::kTSMinFilter, 0, bMipmaps ? Ctx::kFilterLinearMipLinear : Ctx::kFilterLinear);
        c->SetTextureStageState(Ctx::kTSMagFilter, 0, Ctx::kFilterMagLinear);
        c->SetRenderState(Ctx::kRSBlendEnable, 1);
        c->SetBlendPreset(iBlendMode);
    }
    if (!oCaps.bFixedFunction && !GFXDraw2D::BindPrograms(*this, c, iBlendMode, false)) return false;
    if (oCaps.bTextureCombine) GFXDraw2D::SetupSecondUnit(*this, c, iBlendMode);

    // The glyph list only grows, zero-filled
    const uint32_t iCapacity = uint32_t(iSlots);
    if (aGlyphList.GetCount() < iCapacity)
    {
        const uint32_t iOld = aGlyphList.GetCount();
        if (aGlyphList.AddEmpty(iCapacity - iOld, false) == Array<uint16_t, 0>::kInvalidIndex) return false;
        std::memset(aGlyphList.GetData() + iOld, 0, size_t(iCapacity - iOld) * sizeof(uint16_t));
    }
    uint16_t *pList = aGlyphList.GetData();
    // A dynamic font has to produce the glyphs of this text before the conversion below looks them
    // up.
    if (bDynamic) pFont->DynamicFontGenerateGlyphs(pText, uint32_t(iLength), bUTF8);
    uint32_t iCount = 0;
    pFont->ConvertTextToGlyphList(pList, iCapacity, iCount, pText, uint32_t(iLength), iCaret, bUTF8);
    if (iCount == 0) return DrawCaret();

    // Lines
    const float a = fViewportAspect;
    bool bTruncated = false;
    // W / H divided by the aspect is the box's shape in pixels: W = 1, H = 0.5 and a = 0.5 give 4.
    const uint32_t iBreaks = pFont->ComputeGlyphListBreaks(pList, iCapacity, iCount, bFixedWidth, fLetterSpacing, fLineSpacing,
                                                          fTextHeight, (W / H) / a, true, bTruncated, iCaret);
    const uint32_t n = iBreaks + 1;
    auto BlockHeight = [&]( uint32_t k ) { return float(k) * I + float(k - 1) * fLineSpacing * I; };
    float T = BlockHeight(n);
    uint32_t iBudget = n;
    if (T > 2.0f && n > 1)
    {
        // The viewport is 2 units high. This finds the largest number of lines that fits, at least
        // one, and allows two more for lines partly visible at the ends. With I = 0.5, no spacing
        // and 10 lines, k is 4, the budget 6 and T 2.
        uint32_t k = n - 1;
        while (BlockHeight(k) > 2.0f && k > 1) --k;
        iBudget = std::min(n, k + 2);
        T = BlockHeight(k);
    }
    // Bottom of the first line, measured from the bottom of the box. Alignment 0 centres the
    // block; other values leave it at the top.
    float y0 = H - I;
    if (iVAlign == 0) y0 -= (H - T) * 0.5f;
    const float fAdvance = I * (1.0f + fLineSpacing);

    // Lines whose bottom lies above the viewport are passed over and do not count
    const bool bNumeric = pFont->IsNumeric();
    const uint16_t iLF = pFont->GetGlyphIndexFromCharCode(10), iCR = pFont->GetGlyphIndexFromCharCode(13);
    uint32_t jFirst = 0, iFirstStart = 0, kFirst = 0;
    while (jFirst < n && y0 - float(jFirst) * fAdvance + vMin.y > 1.0f)
    {
        const Line l = ReadLine(pList, iCount, iFirstStart, iLF, iCR, !bNumeric);
        // Skipped lines still advance the glyph count, so caret and visible-range positions keep
        // referring to the whole text.
        kFirst += l.iGlyphs;
        iFirstStart = l.iNext;
        ++jFirst;
    }
    const uint32_t jEnd = std::min(n, jFirst + iBudget);
    if (jFirst >= jEnd) return DrawCaret();

    // The drawn glyphs and line markers, their range in the list, and the shaping of each line
    uint32_t iDrawnGlyphs = 0, iRangeEnd = iFirstStart;
    for (uint32_t j = jFirst, p = iFirstStart; j < jEnd; ++j)
    {
        const Line l = ReadLine(pList, iCount, p, iLF, iCR, !bNumeric);
        // Letters are joined in reading order first and reversed afterwards. Both steps rewrite
        // the list, so they must precede the page search and the width measurements, which read
        // the final glyphs.
        pFont->ConvertGlyphListToCursive(pList, l.iStart, l.iLength);
        if (bRightToLeft) pFont->ConvertGlyphListToRTL(pList, l.iStart, l.iLength);
        iDrawnGlyphs += l.iLength;
        iRangeEnd = l.iStart + l.iLength;
        p = l.iNext;
    }
    const uint32_t iLockCount = (iDrawnGlyphs + (jEnd - jFirst)) * iPerGlyph;

    // Pages: a static font has its one texture
    Array<uint8_t, 0> aPages;
    if (bDynamic) pFont->DynamicFontComputeGlyphListPages(pList + iFirstStart, iRangeEnd - iFirstStart, aPages);
    else          aPages.Add(0);
    // Glyph cells per row and column of a page: 16 cells for numeric fonts, 256 for the others.
    const uint32_t N = bNumeric ? 4 : 16;
    const float fInvN = 1.0f / float(N);
    DynamicBuffer &oWindow = aDynamicBuffers[kDynamicBuffer2DRendering];

    // Each pass walks the same lines in full and gives glyphs of other pages an empty quad. The
    // caret is worked out in the last pass.
    for (uint32_t iPage = 0; iPage < aPages.GetCount(); ++iPage)
    {
        const bool bLast = iPage + 1 == aPages.GetCount();
        const uint8_t iPageNumber = aPages[iPage];
        GFXTexture *pTexture = bDynamic ? pFont->DynamicFontGetPageTexture(iPageNumber) : pFontTexture;
        if (c != nullptr) c->SetTexture(0, pTexture ? pTexture->GetHardwareHandle() : 0, pTexture ? pTexture->GetDeviceKind() : 0);

        // Behind the previous window when it fits, else from vertex 0; never past the buffer
        const uint32_t iBufferCount = pBuffer->GetVertexCount();
        const uint32_t iLock = std::min(iLockCount, iBufferCount);
        if (iLock == 0) continue;
        const bool bBehind = uint64_t(oWindow.iWriteCursor) + iLock < iBufferCount;
        const uint32_t iStart = bBehind ? oWindow.iWriteCursor : 0;
        if (!pBuffer->Lock(GFXVertexBuffer::kLockModeWrite, iStart, iLock, bBehind ? GFXVertexBuffer::kLockOptionNoOverwrite
                                                                                   : GFXVertexBuffer::kLockOptionDiscard))
            continue;
        oWindow.iBatchStart = iStart;

        uint32_t iWritten = 0, k = kFirst;
        for (uint32_t j = jFirst, p = iFirstStart; j < jEnd; ++j)
        {
            const Line l = ReadLine(pList, iCount, p, iLF, iCR, !bNumeric);
            p = l.iNext;
            const float y = y0 - float(j) * fAdvance;
            const float w = pFont->ComputeGlyphListWidth(pList, bFixedWidth, fLetterSpacing, l.iStart, l.iLength);
            // Glyphs counted so far plus one position for each line break before this line. For
            // the lines ab and cd the second starts at 2 + 1 = 3, so caret 2 stands behind b and
            // caret 3 before c.
            const uint32_t iLineIndex = k + j;                          // list index of the line's first glyph
            if (!(w > 0.0f))
            {
                // A caret on a line without width stands at the box's left edge, first line's height
                if (bLast && iCaret != kNoCaret && iCaret >= iLineIndex && iCaret <= iLineIndex + l.iLength)
                {
                    const Vector3 b = M.TransformVector34(Vector3(0.0f, y0, 0.0f)), t = M.TransformVector34(Vector3(0.0f, y0 + I, 0.0f));
                    vCaretBottom.Set(b.x, b.y);
                    vCaretTop.Set(t.x, t.y);
                }
                k += l.iGlyphs;
                continue;
            }

            const float fTop = fClipTop > 1e-6f ? (vMax.y - fClipTop * H - vMin.y - y) / I : 1.0f;
            // Cut height in units of the line, from its bottom. Even without a clip the box's
            // lower edge cuts: with y = -0.05 and I = 0.2 the lowest quarter is removed.
            const float fCut = (fClipBottom * H - y) / I;
            float J = I * a, x0 = 0.0f;
            switch (iHAlign)
            {
            case 0: x0 = (W - w * J) * 0.5f; break;
            case 2: x0 = W - w * J; break;
            // Justified lines are stretched to the box width: W = 1 and w = 8 give 0.125 per unit.
            // The last drawn line and lines ended by a line feed keep their natural width, unless
            // the text was truncated.
            case 3: if (bTruncated || (j + 1 != jEnd && !l.bLineFeed)) J = W / w; break;
            default: break;
            }
            uint32_t iLineCaret = iCaret;
            // Mirrors the caret within its line, since the glyphs have been reversed: in a line
            // starting at 10 with 5 glyphs, caret 12 becomes 20 + 5 - 12 = 13. On other lines the
            // value matches no glyph.
            if (bRightToLeft && iCaret != kNoCaret)
                iLineCaret = iCaret >= iLineIndex && iCaret <= iLineIndex + l.iLength ? 2 * iLineIndex + l.iLength - iCaret : 0xFFFFFFFFu;

            float fPen = 0.0f;
            for (uint32_t i = l.iStart; i < l.iStart + l.iLength; ++i)
            {
                const uint16_t g = pList[i];
                if (!bNumeric && g == iCR) continue;
                const float gw = pFont->GetGlyphWidth(g), gh = pFont->GetGlyphHeight(g), yoff = pFont->GetGlyphYOffset(g);
                const float top = std::min(fTop - yoff, gh);
                float bottom = std::max(fCut - yoff, 0.0f);
                // A glyph cut away entirely ends up with equal top and bottom instead of turning
                // over.
                if (bottom > top) bottom = top;

                float xL = 0, xR = 0, yB = 0, yT = 0, uL = 0, uR = 0, vB = 0, vT = 0;
                // The high byte of a glyph index is its page, the low byte its cell. Glyphs that
                // fail the test keep zero corners and draw nothing, but still take their vertices
                // and move the pen.
                if ((g >> 8) == iPageNumber && k >= iFirstVisible && k < iEndVisible)
                {
                    xL = x0 + fPen * J;
                    xR = x0 + (fPen + gw) * J;
                    yB = y + (yoff + bottom) * I;
                    yT = y + (yoff + top) * I;
                    const uint32_t cell = g & 0xFFu;
                    // Rows count down from the texture's top, where v is 1. With N = 16, cell 35
                    // is column 3 of row 2: uL is 0.1875, vB 0.8125 and vT 0.875.
                    uL = float(cell % N) * fInvN;
                    uR = uL + gw * fInvN;
                    vB = 1.0f - float(cell / N) * fInvN - fInvN;
                    vT = vB + fInvN;
                    // The texture range shrinks by the same share as the quad, so a clipped glyph
                    // is cut off rather than squashed.
                    if (top < 1.0f) vT -= (1.0f - top) * fInvN;
                    if (bottom > 0.0f) vB += bottom * fInvN;
                    if (bRightToLeft) { xL -= 0.01f; yB -= 0.01f; xR += 0.01f; yT += 0.01f; }
                }
                // iLock may have been reduced to the buffer size, so glyphs beyond it are left
                // out, while pen and caret go on.
                if (iWritten + iPerGlyph <= iLock)
                {
                    const float v[6][4] = { { xL, yB, uL, vB }, { xL, yT, uL, vT }, { xR, yT, uR, vT }, { xR, yB, uR, vB },
                                            { xL, yB, uL, vB }, { xR, yT, uR, vT } };
                    for (uint32_t q = 0; q < iPerGlyph; ++q, ++iWritten)
                    {
                        pBuffer->SetPosition(iWritten, v[q][0], v[q][1], 0.0f);
                        pBuffer->SetTexCoord(iWritten, 0, v[q][2], v[q][3]);
                    }
                }
                const float fAdvanceGlyph = bFixedWidth ? 1.0f : gw;
                if (bLast && iLineCaret == k + j)
                {
                    const float x = x0 + fPen * J;
                    const Vector3 b = M.TransformVector34(Vector3(x, y, 0.0f)), t = M.TransformVector34(Vector3(x, y + I, 0.0f));
                    vCaretBottom.Set(b.x, b.y);
                    vCaretTop.Set(t.x, t.y);
                }
                // Right side of the glyph. The next glyph on the line matches the same position in
                // the test above and overrides it with its own left side; for the last glyph this
                // value stands.
                if (bLast && iLineCaret == k + 1 + j)
                {
                    const float x = x0 + (fPen + fAdvanceGlyph) * J;
                    const Vector3 b = M.TransformVector34(Vector3(x, y, 0.0f)), t = M.TransformVector34(Vector3(x, y + I, 0.0f));
                    vCaretBottom.Set(b.x, b.y);
                    vCaretTop.Set(t.x, t.y);
                }
                fPen += fAdvanceGlyph + fLetterSpacing;
                ++k;
            }
        }

        pBuffer->Unlock();
        // Moves on by the vertices written, not by those locked, so the room reserved for line
        // markers is available to the next window.
        oWindow.iWriteCursor = iStart + iWritten;
        if (iWritten > 0)
        {
            SetPrimitiveType(oCaps.bQuads ? kPrimitiveQuadList : kPrimitiveTriangleList);
            DrawPrimitives();
        }
    }
    return DrawCaret();
}

}} // namespace Corvane::EngineCore
