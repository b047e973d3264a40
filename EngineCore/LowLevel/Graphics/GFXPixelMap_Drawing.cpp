// Pixel map drawing: the pixel writer by blend mode, points, lines and rectangles with the pen and
// the fill, and brushes cut from the map.
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Corvane { namespace EngineCore {

namespace {

// Colours travel as 32-bit words whose bytes in memory are R, G, B, A, like the pixels.
inline uint32_t ToPixelOrder( GFXColor c )          { return c.GetA8B8G8R8(); }
inline uint32_t LoadWord( const uint8_t *p )        { uint32_t v; std::memcpy(&v, p, 4); return v; }
inline void     StoreWord( uint8_t *p, uint32_t v ) { std::memcpy(p, &v, 4); }

// The per-channel product of two colours in pixel order. The product treats every channel alike,
// so the colour type's operator gives it on the words as they are.
inline uint32_t Multiply( uint32_t a, uint32_t b )
{
    GFXColor ca, cb;
    ca.SetR8G8B8A8(a);
    cb.SetR8G8B8A8(b);
    return (ca * cb).GetR8G8B8A8();
}

// Moves p towards c by a/255 of the distance. The difference is signed and the division truncates
// towards zero, so the result stops short of c from either side and stays between the two: p 10, c
// 20, a 128 gives 1280 / 255 = 5, so 15; p 20, c 10 gives -5, also 15.
inline uint8_t MoveTowards( uint8_t p, uint8_t c, int32_t a )
{
    return uint8_t(int32_t(p) + (int32_t(c) - int32_t(p)) * a / 255);
}

// One pixel by blend mode; c holds the colour's bytes R, G, B, A.
inline void Blend( uint8_t *p, const uint8_t *c, uint32_t iColor, uint8_t eMode )
{
    // c and iColor must be the same colour, once as bytes and once as a word, since each mode
    // reads whichever form suits it. A mode without a case leaves the pixel as it was.
    switch (eMode)
    {
    case GFXPixelMap::kBlendModeReplace:
        StoreWord(p, iColor);
        return;
    case GFXPixelMap::kBlendModeMultiply:
        StoreWord(p, Multiply(LoadWord(p), iColor));
        return;
    // Alpha is added like the other channels, and each one stops at 255: 200 + 100 stores 255
    // instead of wrapping to 44.
    case GFXPixelMap::kBlendModeAdd:
        for (int k = 0; k < 4; ++k) p[k] = uint8_t(std::min(int32_t(p[k]) + c[k], 255));
        return;
    case GFXPixelMap::kBlendModeDecal:
    case GFXPixelMap::kBlendModeDecalAddAlpha:
    case GFXPixelMap::kBlendModeDecalSubAlpha:
    {
        const int32_t a = c[3];
        // Zero alpha changes nothing in any of the three decal modes, as adding or subtracting 0
        // leaves p[3] alone too.
        if (a == 0) return;
        if (a == 255)
        {
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
        }
        else
        {
            p[0] = MoveTowards(p[0], c[0], a);
            p[1] = MoveTowards(p[1], c[1], a);
            p[2] = MoveTowards(p[2], c[2], a);
        }
        // Plain decal matches neither test and keeps the pixel's alpha. The other two saturate:
        // with a at 128, an alpha of 200 becomes 255 when adding and an alpha of 100 becomes 0
        // when subtracting.
        if (eMode == GFXPixelMap::kBlendModeDecalAddAlpha) p[3] = uint8_t(std::min(int32_t(p[3]) + a, 255));
        else if (eMode == GFXPixelMap::kBlendModeDecalSubAlpha) p[3] = uint8_t(std::max(int32_t(p[3]) - a, 0));
        return;
    }
    default:
        return;
    }
}

// Zero counts as positive. WalkLine never steps along an axis of zero length, so the value does
// not matter there.
inline int32_t Sign( int32_t v ) { return v < 0 ? -1 : 1; }

static_assert(std::is_standard_layout_v<GFXColor> && sizeof(GFXColor) == sizeof(uint32_t), "pixels are read as whole words");

} // namespace

// ---------------------------------------------------------------------------------------------
// Pixel writer

void GFXPixelMap::WritePixel( uint32_t iIndex, uint32_t iColor )
{
    // iIndex counts pixels, not bytes. Neither the range nor the lock is checked here and the
    // dirty rectangle is not touched, so callers clamp first and grow the rectangle themselves.
    uint8_t c[4];
    StoreWord(c, iColor);
    Blend(PixelBytes() + size_t(iIndex) * 4, c, iColor, eBlendMode);
}

// Writes n consecutive pixels from iIndex. Nothing stops the run at the end of a row, so the
// caller keeps it inside one.
void GFXPixelMap::WriteSpan( uint32_t iIndex, uint32_t n, uint32_t iColor )
{
    uint8_t c[4];
    StoreWord(c, iColor);
    // The common cases get loops over whole words (the colour type is one standard-layout word);
    // the result is the pixel writer's, pixel by pixel.
    uint32_t *w = reinterpret_cast<uint32_t *>(aPixels.GetData() + iIndex);
    if (eBlendMode == kBlendModeReplace)
    {
        for (uint32_t i = 0; i < n; ++i) w[i] = iColor;
        return;
    }
    // The two decal modes that change alpha must not come this way, because this loop preserves
    // it. They take the general loop below, as does a translucent colour.
    if (eBlendMode == kBlendModeDecal && c[3] == 255)
    {
        // Red, green and blue become the colour's, alpha stays.
        GFXColor oAlpha;
        // The mask goes through the same conversion as the colours, so it lands on the byte that
        // c[3] names. With the pixel word 0xFF332211, iKeep is 0xFF000000 and iSet is 0x00332211.
        oAlpha.SetR8G8B8A8(0x000000FFu);
        const uint32_t iKeep = ToPixelOrder(oAlpha), iSet = iColor & ~iKeep;
        uint32_t i = 0;
#if defined(__SSE2__)
        // Four pixels per step: a whole-map fill runs at the speed of the memory.
        const __m128i vKeep = _mm_set1_epi32(int32_t(iKeep)), vSet = _mm_set1_epi32(int32_t(iSet));
        for (; i + 4 <= n; i += 4)
        {
            __m128i *q = reinterpret_cast<__m128i *>(w + i);
            // The unaligned load and store are needed because a span may start at any pixel of a
            // row.
            _mm_storeu_si128(q, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(q), vKeep), vSet));
        }
#endif
        // Finishes the one to three pixels left by the wide loop, or does the whole span without
        // SSE2. For n = 10 the wide loop stops at i = 8 and this one writes pixels 8 and 9.
        for (; i < n; ++i) w[i] = (w[i] & iKeep) | iSet;
        return;
    }
    uint8_t *p = PixelBytes() + size_t(iIndex) * 4;
    for (uint8_t *const pEnd = p + size_t(n) * 4; p != pEnd; p += 4) Blend(p, c, iColor, eBlendMode);
}

// ---------------------------------------------------------------------------------------------
// Points

void GFXPixelMap::DrawPoint( uint16_t x, uint16_t y )
{
    // The size test also protects the clamping further on: iWidth - 1u would wrap to a huge limit
    // for an empty map.
    if (!IsLocked() || iWidth == 0 || iHeight == 0) return;
    if (ePenMode == kPenModeSolid)
    {
        DrawPoint_Solid(x, y);
    }
    else if (ePenMode == kPenModeBrush && !sPenBrush.IsEmpty())
    {
        if (const Brush *b = aBrushes.Get(sPenBrush)) DrawPoint_Brush(x, y, *b);
    }
}

void GFXPixelMap::DrawPoint_Solid( uint16_t x, uint16_t y )
{
    // A single point is clamped to the edge and written as it is, without blending.
    const uint32_t cx = std::min<uint32_t>(x, iWidth - 1u), cy = std::min<uint32_t>(y, iHeight - 1u);
    aPixels[cy * iWidth + cx].SetR8G8B8A8(ToPixelOrder(oPenColor));
    // The far edges of the dirty rectangle are exclusive, hence the + 1.
    GrowDirtyRectangle(cx, cy, cx + 1, cy + 1);
}

// Stamps the brush with its origin pixel on (x, y). Coordinates are signed because the left or top
// of the brush may fall at a negative position.
void GFXPixelMap::DrawPoint_Brush( int32_t x, int32_t y, const Brush &b )
{
    // A brush whose pixel array is smaller than its stated size is skipped, since the loops below
    // index by that size alone.
    if (b.iWidth == 0 || b.iHeight == 0 || b.aPixels.GetCount() < uint32_t(b.iWidth) * b.iHeight) return;
    const int32_t iLastX = int32_t(iWidth) - 1, iLastY = int32_t(iHeight) - 1;
    const int32_t iLeft = x - b.iOriginX, iTop = y - b.iOriginY;
    // Left and top are held inside the map; right and bottom only below its far edges, so a brush
    // past the right or bottom edge still writes that edge's column or row.
    const int32_t x0 = std::clamp(iLeft, 0, iLastX), y0 = std::clamp(iTop, 0, iLastY);
    // On a map 100 wide, a brush 8 wide with origin 4 drawn at x = 120 has iLeft 116; x0 and x1
    // both become 99, and brush column 0 lands in the last map column.
    const int32_t x1 = std::min(iLeft + int32_t(b.iWidth) - 1, iLastX), y1 = std::min(iTop + int32_t(b.iHeight) - 1, iLastY);
    // Empty only when the brush lies wholly left of or above the map. For x and y of zero or more
    // that takes an origin beyond the brush's own size, which SetBrushOrigin does not allow.
    if (x1 < x0 || y1 < y0) return;
    // Skips the brush columns and rows cut off at the left and top: with iLeft at -3, map column 0
    // shows brush column 3.
    const int32_t iBrushX = iLeft < 0 ? -iLeft : 0, iBrushY = iTop < 0 ? -iTop : 0;

    // An opaque white pen takes the brush pixels as they are and saves the product per pixel. All
    // four bytes are equal, so the test holds in any byte order.
    const bool bPlain = oPenColor.GetR8G8B8A8() == 0xFFFFFFFFu;
    const uint32_t iPen = ToPixelOrder(oPenColor);
    const GFXColor *pBrush = b.aPixels.GetData();
    for (int32_t yy = y0; yy <= y1; ++yy)
    {
        const GFXColor *pRow = pBrush + size_t(iBrushY + (yy - y0)) * b.iWidth + iBrushX;
        const uint32_t iRow = uint32_t(yy) * iWidth;
        for (int32_t xx = x0; xx <= x1; ++xx)
        {
            // Brush pixels are already stored in pixel order, so their word is used directly; the
            // pen colour had to be converted first.
            const uint32_t c = pRow[xx - x0].GetR8G8B8A8();
            WritePixel(iRow + uint32_t(xx), bPlain ? c : Multiply(iPen, c));
        }
    }
    GrowDirtyRectangle(uint32_t(x0), uint32_t(y0), uint32_t(x1) + 1, uint32_t(y1) + 1);
}

// ---------------------------------------------------------------------------------------------
// Lines

void GFXPixelMap::DrawLine( uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1 )
{
    if (!IsLocked() || iWidth == 0 || iHeight == 0) return;
    const Brush *b = nullptr;
    if (ePenMode == kPenModeBrush)
    {
        // The brush is looked up before the dirty rectangle grows, so an unknown name leaves the
        // map's state untouched.
        if (sPenBrush.IsEmpty() || (b = aBrushes.Get(sPenBrush)) == nullptr) return;
    }
    else if (ePenMode != kPenModeSolid)
    {
        return;
    }
    const uint16_t iLastX = uint16_t(iWidth - 1), iLastY = uint16_t(iHeight - 1);
    // The end points are clamped, not the line clipped, so the slope can change: on a 100 by 100
    // map, (0, 0) to (199, 50) is drawn to (99, 50). DrawLine_Solid relies on this, as WritePixel
    // checks no range.
    x0 = std::min(x0, iLastX);
    x1 = std::min(x1, iLastX);
    y0 = std::min(y0, iLastY);
    y1 = std::min(y1, iLastY);
    // Covers only the line's own box. Brush stamps reach beyond it, and DrawPoint_Brush grows the
    // rectangle for each of them.
    GrowDirtyRectangle(std::min(x0, x1), std::min(y0, y1), uint32_t(std::max(x0, x1)) + 1, uint32_t(std::max(y0, y1)) + 1);
    if (b != nullptr) DrawLine_Brush(x0, y0, x1, y1, *b);
    else DrawLine_Solid(x0, y0, x1, y1);
}

// Both branches step as the classic integer line does; points stay within the line's box.
template <class Plot>
static void WalkLine( int32_t x0, int32_t y0, int32_t x1, int32_t y1, Plot &&plot )
{
    // Steps one pixel at a time along the longer axis while e gathers twice the shorter length;
    // passing the longer length moves the other axis. From (0, 0) to (4, 2) e goes 4, 8, 4, 8
    // before each correction and the points are (0, 0), (1, 0), (2, 1), (3, 1), (4, 2).
    const int32_t dx = x1 - x0, dy = y1 - y0, sx = Sign(dx), sy = Sign(dy);
    const int32_t ax = std::abs(dx), ay = std::abs(dy);
    int32_t x = x0, y = y0, e = 0;
    if (ax < ay)
    {
        for (;;)
        {
            plot(x, y);
            // Tested after plotting, so both end points are drawn.
            if (y == y1) break;
            e += 2 * ax;
            if (e > ay) x += sx;
            y += sy;
            // Subtracted last, because both tests in this step must see the same e.
            if (e > ay) e -= 2 * ay;
        }
    }
    else
    {
        // Equal lengths come here and step both axes each time. A line of one point also does, and
        // ends after a single plot.
        for (;;)
        {
            plot(x, y);
            if (x == x1) break;
            x += sx;
            e += 2 * ay;
            if (e > ax)
            {
                y += sy;
                e -= 2 * ax;
            }
        }
    }
}

void GFXPixelMap::DrawLine_Solid( uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1 )
{
    const uint32_t iPen = ToPixelOrder(oPenColor);
    WalkLine(x0, y0, x1, y1, [&]( int32_t x, int32_t y ) { WritePixel(uint32_t(y) * iWidth + uint32_t(x), iPen); });
}

void GFXPixelMap::DrawLine_Brush( uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1, const Brush &b )
{
    // The whole brush is stamped at each point, so neighbouring stamps overlap. With a blending
    // mode the overlaps accumulate: a brush 3 wide covers an inner pixel of a horizontal line
    // three times.
    WalkLine(x0, y0, x1, y1, [&]( int32_t x, int32_t y ) { DrawPoint_Brush(x, y, b); });
}

// ---------------------------------------------------------------------------------------------
// Rectangles

void GFXPixelMap::DrawRectangle( uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1 )
{
    if (!IsLocked() || iWidth == 0 || iHeight == 0) return;
    const uint32_t iLastX = iWidth - 1u, iLastY = iHeight - 1u;
    // Corners may come in any order. All four edges are inclusive, so equal corners give one
    // pixel.
    const uint32_t l = std::min<uint32_t>(std::min(x0, x1), iLastX), r = std::min<uint32_t>(std::max(x0, x1), iLastX);
    const uint32_t t = std::min<uint32_t>(std::min(y0, y1), iLastY), bt = std::min<uint32_t>(std::max(y0, y1), iLastY);
    GrowDirtyRectangle(l, t, r + 1, bt + 1);

    // The fill covers the full rectangle, border included, and comes first so that the pen blends
    // over it.
    if (eFillMode == kFillModeSolid)
    {
        const uint32_t iFill = ToPixelOrder(oFillColor);
        for (uint32_t y = t; y <= bt; ++y) WriteSpan(y * iWidth + l, r - l + 1, iFill);
    }
    else if (eFillMode == kFillModeBrush && !sFillBrush.IsEmpty())
    {
        // The brush tiles the map from its origin, not from the rectangle's corner.
        const Brush *b = aBrushes.Get(sFillBrush);
        // Guards the modulo against a zero size and the row reads against a short pixel array.
        if (b != nullptr && b->iWidth != 0 && b->iHeight != 0 && b->aPixels.GetCount() >= uint32_t(b->iWidth) * b->iHeight)
        {
            const uint32_t iFill = ToPixelOrder(oFillColor);
            for (uint32_t y = t; y <= bt; ++y)
            {
                // With a brush 4 high and origin 1, map row 0 takes brush row 1 and row 3 takes
                // brush row 0. Neighbouring rectangles filled with the same brush therefore join
                // without a seam.
                const GFXColor *pRow = b->aPixels.GetData() + size_t((y + b->iOriginY) % b->iHeight) * b->iWidth;
                for (uint32_t x = l; x <= r; ++x)
                    WritePixel(y * iWidth + x, Multiply(iFill, pRow[(x + b->iOriginX) % b->iWidth].GetR8G8B8A8()));
            }
        }
    }

    if (ePenMode == kPenModeSolid)
    {
        // Top and bottom rows, then both columns end to end: the corners are written twice.
        const uint32_t iPen = ToPixelOrder(oPenColor);
        // Double writes show in blending modes: an additive pen of 50 over 0 leaves 100 in a
        // corner. In a rectangle one row high, both spans hit the same row.
        WriteSpan(t * iWidth + l, r - l + 1, iPen);
        WriteSpan(bt * iWidth + l, r - l + 1, iPen);
        for (uint32_t y = t; y <= bt; ++y) WritePixel(y * iWidth + l, iPen);
        for (uint32_t y = t; y <= bt; ++y) WritePixel(y * iWidth + r, iPen);
    }
    else if (ePenMode == kPenModeBrush && !sPenBrush.IsEmpty())
    {
        if (const Brush *b = aBrushes.Get(sPenBrush))
        {
            const uint16_t L = uint16_t(l), R = uint16_t(r), T = uint16_t(t), B = uint16_t(bt);
            // Each side starts where the previous one ended, so every corner is stamped by two
            // lines.
            DrawLine_Brush(L, T, L, B, *b);
            DrawLine_Brush(L, B, R, B, *b);
            DrawLine_Brush(R, B, R, T, *b);
            DrawLine_Brush(R, T, L, T, *b);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Brushes

GFXPixelMap::Brush *GFXPixelMap::CreateEmptyBrush( const String &sName, uint16_t w, uint16_t h )
{
    // An existing brush of this name is reused and overwritten, not refused.
    Brush *b = aBrushes.Get(sName);
    if (b == nullptr)
    {
        if (!aBrushes.AddEmpty(sName)) return nullptr;
        b = aBrushes.Get(sName);
        if (b == nullptr) return nullptr;
    }
    // Pixels are zero rather than left as they come: scripts can read them back through the map.
    const uint32_t n = uint32_t(w) * h;
    // n cannot overflow: 65535 x 65535 is 4294836225, which still fits 32 bits.
    b->aPixels.RemoveAll(n != b->aPixels.GetCount());
    if (n != 0 && (!b->aPixels.Reserve(n) || b->aPixels.AddEmpty(n, false) == b->aPixels.kInvalidIndex))
    {
        // Removes the entry even if the brush existed before the call, so no brush remains whose
        // size disagrees with its pixels.
        aBrushes.Remove(sName);
        return nullptr;
    }
    if (n != 0) std::memset(static_cast<void *>(b->aPixels.GetData()), 0, size_t(n) * sizeof(GFXColor));
    b->iReserved = 0;
    b->iWidth = w;
    b->iHeight = h;
    // A redefined brush loses its old origin; SetBrushOrigin has to be called again after this.
    b->iOriginX = 0;
    b->iOriginY = 0;
    return b;
}

bool GFXPixelMap::CreateBrushFromRectangle( const String &sName, uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1 )
{
    // No lock is required, unlike for drawing, so the pixel count is checked before the rows are
    // copied.
    if (sName.IsEmpty() || iWidth == 0 || iHeight == 0 || aPixels.GetCount() < uint32_t(iWidth) * iHeight) return false;
    const uint32_t iLastX = iWidth - 1u, iLastY = iHeight - 1u;
    const uint32_t l = std::min<uint32_t>(std::min(x0, x1), iLastX), r = std::min<uint32_t>(std::max(x0, x1), iLastX);
    const uint32_t t = std::min<uint32_t>(std::min(y0, y1), iLastY), bt = std::min<uint32_t>(std::max(y0, y1), iLastY);
    // Both edges are inclusive: columns 10 to 13 make a brush 4 wide.
    const uint16_t w = uint16_t(r - l + 1), h = uint16_t(bt - t + 1);
    Brush *b = CreateEmptyBrush(sName, w, h);
    if (b == nullptr) return false;
    // Copied row by row because the map's rows are iWidth apart and the brush's are w apart. The
    // words keep their pixel order, which the drawing code expects of a brush.
    for (uint32_t y = 0; y < h; ++y)
        std::memcpy(static_cast<void *>(b->aPixels.GetData() + size_t(y) * w), aPixels.GetData() + size_t(t + y) * iWidth + l, size_t(w) * sizeof(GFXColor));
    return true;
}

void GFXPixelMap::SetBrushOrigin( const String &sName, uint16_t x, uint16_t y )
{
    Brush *b = aBrushes.Get(sName);
    if (b == nullptr) return;
    // Holds the origin inside the brush: 20 on a brush 8 wide becomes 7, and a brush without size
    // gets 0.
    b->iOriginX = std::min<uint16_t>(x, b->iWidth ? uint16_t(b->iWidth - 1) : 0);
    b->iOriginY = std::min<uint16_t>(y, b->iHeight ? uint16_t(b->iHeight - 1) : 0);
}

// Returns a pointer so that an unknown name (null) differs from a width of 0. It points into the
// brush itself, so it shows later changes and must not outlive the brush.
const uint16_t *GFXPixelMap::GetBrushWidth( const String &sName ) const
{
    const Brush *b = aBrushes.Get(sName);
    return b ? &b->iWidth : nullptr;
}

const uint16_t *GFXPixelMap::GetBrushHeight( const String &sName ) const
{
    const Brush *b = aBrushes.Get(sName);
    return b ? &b->iHeight : nullptr;
}

// Gives the origin as stored, after the clamping in SetBrushOrigin, which may differ from what was
// asked for.
const uint16_t *GFXPixelMap::GetBrushOriginX( const String &sName ) const
{
    const Brush *b = aBrushes.Get(sName);
    return b ? &b->iOriginX : nullptr;
}

const uint16_t *GFXPixelMap::GetBrushOriginY( const String &sName ) const
{
    const Brush *b = aBrushes.Get(sName);
    return b ? &b->iOriginY : nullptr;
}

}} // namespace Corvane::EngineCore
