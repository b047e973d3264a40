// Component geometry: origin offsets, the aspect factor of aspect-invariant components, the
// conversions between a component's local space and the viewport's, list cells, the match
// operations, the slider thumb and the line count of a text.

#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXFont.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

bool IsFinite( const Vector2 &v ) { return std::isfinite(v.x) && std::isfinite(v.y); }

} // namespace

// A quotient through a zero (or vanishing) extent is 0 on that axis: never a NaN or an infinity.
float HUDElement::SafeRatio( float a, float b )
{
    if (b == 0.0f) return 0.0f;
    const float q = a / b;
    return std::isfinite(q) ? q : 0.0f;
}

// Spaces

// From the origin point to the centre, in half extents; any other origin value: (0, 0)
const Vector2 HUDElement::aOriginOffsets[10] = {
    Vector2(0.0f, 0.0f), Vector2(1.0f, 0.0f), Vector2(-1.0f, 0.0f), Vector2(0.0f, -1.0f), Vector2(0.0f, 1.0f),
    Vector2(1.0f, -1.0f), Vector2(-1.0f, -1.0f), Vector2(1.0f, 1.0f), Vector2(-1.0f, 1.0f), Vector2(0.0f, 0.0f),
};

float HUDElement::GetAspectFactor( float x ) const
{
    const float F = pParent ? pParent->GetAspectFactor(x) : 1.0f;
    return F * SafeRatio(vSize.y, GetEffectiveWidth(x, F));
}

Vector2 HUDElement::LocalToGlobal( const Vector2 &p, float x ) const
{
    // Up the parent chain, one space at a time; the point stays in two locals (no address taken).
    float qx = p.x, qy = p.y;
    for (const HUDElement *k = this; ; )
    {
        // The parent's factor is only needed by an aspect-invariant component.
        const float F = (k->IsAspectInvariant() && k->pParent) ? k->pParent->GetAspectFactor(x) : 1.0f;
        const float W = k->GetEffectiveWidth(x, F), H = k->vSize.y;
        const Vector2 &o = k->OriginOffset();
        qx = k->vPosition.x + o.x * W / 2.0f + qx * W / 2.0f;
        qy = k->vPosition.y + o.y * H / 2.0f + qy * H / 2.0f;
        const HUDElement *pUp = k->pParent;
        if (pUp == nullptr) return Vector2(qx, qy);
        uint32_t r, c;
        if (pUp->iType == kComponentTypeList && pUp->FindListCell(k, r, c))
        {
            const Vector2 v = pUp->ListItemToLocal(Vector2(qx, qy), r, c);
            qx = v.x;
            qy = v.y;
        }
        k = pUp;
    }
}

Vector2 HUDElement::GlobalToLocal( const Vector2 &g, float x, float &s ) const
{
    const Vector2 v = pParent ? pParent->GlobalToLocal(g, x, s) : g;
    const float W = IsAspectInvariant() ? vSize.x * x * s : vSize.x, H = vSize.y;
    const Vector2 &o = OriginOffset();
    s = s * SafeRatio(H, W);
    return Vector2(SafeRatio(v.x - (vPosition.x + o.x * W / 2.0f), W) * 2.0f, SafeRatio(v.y - (vPosition.y + o.y * H / 2.0f), H) * 2.0f);
}

bool HUDElement::FindListCell( const HUDElement *p, uint32_t &iRow, uint32_t &iColumn ) const
{
    for (uint32_t r = aItems.GetCount(); r-- > 0; )
        for (uint32_t c = aItems[r].aCells.GetCount(); c-- > 0; )
            if (aItems[r].aCells[c].pChild == p) { iRow = r; iColumn = c; return true; }
    return false;
}

Vector2 HUDElement::ListItemToLocal( const Vector2 &p, uint32_t iRow, uint32_t iColumn ) const
{
    const float b = fScrollBarWidth, h = fListItemsHeight, n = float(aItems.GetCount()), s = fScrollPos;
    const float w = ListGetColumnWidth(iColumn), P = ListGetColumnPosition(iColumn);
    // Rows run down from the top of the items area, moved up by the part scrolled out: the row's
    // edges are those the list draws and hit-tests.
    return Vector2(p.x * (1.0f - b) * w + 2.0f * P * (1.0f - b) - 1.0f + (1.0f - b) * w,
                   2.0f * (1.0f - (float(iRow) + 1.0f) * h + s * n * h + (p.y + 1.0f) * h / 2.0f) - 1.0f);
}

// Match operations

bool HUDElement::CanMatch( const HUDElement *p ) const
{
    return pTree && p && p->pTree == pTree && pTree->IsElementValid(p);
}

void HUDElement::MatchPoint( const HUDElement *p, const Vector2 &k )
{
    if (!CanMatch(p)) return;
    const float x = pTree->GetViewportAspectRatioInv();
    const Vector2 g = p->LocalToGlobal(k, x);
    const Vector2 v = pParent ? pParent->GlobalToLocal(g, x) : g;
    if (IsFinite(v)) SetPosition(v);
}

void HUDElement::MatchExtent( const HUDElement *p, bool bWidth )
{
    if (!CanMatch(p)) return;
    const float x = pTree->GetViewportAspectRatioInv();
    Vector2 a = p->LocalToGlobal(Vector2(1.0f, 1.0f), x), b = p->LocalToGlobal(Vector2(-1.0f, -1.0f), x);
    if (pParent) { a = pParent->GlobalToLocal(a, x); b = pParent->GlobalToLocal(b, x); }
    const Vector2 v = bWidth ? Vector2(a.x - b.x, vSize.y) : Vector2(vSize.x, a.y - b.y);
    if (IsFinite(v)) SetSize(v);
}

// Slider thumb

void HUDElement::SliderGetThumb( float r, Vector2 &c, Vector2 &e ) const
{
    // An empty range puts the thumb at its start, as it is drawn.
    const float t = iSliderMax == iSliderMin ? 0.0f : (float(iSliderValue) - float(iSliderMin)) / (float(iSliderMax) - float(iSliderMin));
    const float k = SafeRatio(1.0f, 2.0f * r), m = 1.0f - SafeRatio(1.0f, r);
    switch (iProgressType)
    {
    case 0:  e = Vector2(r / 2.0f, 0.5f); c = Vector2(r / 2.0f + t * (1.0f - r), 0.5f); break;
    case 1:  e = Vector2(r / 2.0f, 0.5f); c = Vector2(r / 2.0f + (1.0f - t) * (1.0f - r), 0.5f); break;
    case 2:  e = Vector2(0.5f, k); c = Vector2(0.5f, k + t * m); break;
    case 3:  e = Vector2(0.5f, k); c = Vector2(0.5f, k + (1.0f - t) * m); break;
    default: e = Vector2(0.5f, 0.5f); c = Vector2(0.5f, 0.5f); break;
    }
}

Vector2 HUDElement::SliderGetThumbMin( float r ) const
{
    Vector2 c, e;
    SliderGetThumb(r, c, e);
    return Vector2(c.x - e.x, c.y - e.y);
}

Vector2 HUDElement::SliderGetThumbMax( float r ) const
{
    Vector2 c, e;
    SliderGetThumb(r, c, e);
    return Vector2(c.x + e.x, c.y + e.y);
}

// Text lines

uint32_t HUDElement::ComputeTextTotalLineCount( ) const
{
    if (pFont == nullptr || sText.IsEmpty()) return 0;
    const float x = pTree ? pTree->GetViewportAspectRatioInv() : 1.0f;
    const float fAspect = pTree ? pTree->GetViewportAspectRatio() : 1.0f;
    const Vector2 a = LocalToGlobal(Vector2(-1.0f, -1.0f), x), b = LocalToGlobal(Vector2(1.0f, 1.0f), x);
    const float Wg = b.x - a.x, Hg = b.y - a.y;

    const uint32_t n = sText.GetLength();
    const uint64_t iCapacity = 2ull * n + 1ull;
    if (iCapacity > 0xFFFFFFFEull) return 0;
    Array<uint16_t, kMemHUD> aGlyphs;
    if (aGlyphs.AddEmpty(uint32_t(iCapacity), false) == kInvalidIndex) return 0;

    const bool bUTF8 = iEncoding == 1;
    if (pFont->IsDynamic()) pFont->DynamicFontGenerateGlyphs(sText.GetBuffer(), n, bUTF8);
    uint32_t iCount = 0;
    uint16_t iCursor = 0xFFFF;
    if (!pFont->ConvertTextToGlyphList(aGlyphs.GetData(), aGlyphs.GetCount(), iCount, sText.GetBuffer(), n, iCursor, bUTF8)) return 0;
    bool bTruncated = false;
    const uint32_t iBreaks = pFont->ComputeGlyphListBreaks(aGlyphs.GetData(), aGlyphs.GetCount(), iCount, iCase == 1, fLetterSpacing,
                                                           fLineSpacing, fTextHeight, SafeRatio(Wg, Hg) * fAspect, false, bTruncated, iCursor);
    return iBreaks + 1;
}

}} // namespace Corvane::EngineCore
