// Hit testing: the component under a point and the part of it there, a point in a component's own
// space, and the nearest top-level component in a direction. Reads only; no allocation.

#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

// Boxes

HUDTree::Box HUDTree::GetBox( const HUDElement *p, float s ) const
{
    // The box is in the space of the element's parent, where the parent spans -1 to 1 on both
    // axes. For an aspect-invariant element, s carries the height-to-width ratio of the enclosing
    // boxes: size 0.4, inverse ratio 0.5 and s 2 give a width of 0.4, against 0.2 at s 1.
    Box b;
    b.w = p->GetSize().x;
    b.h = p->GetSize().y;
    if (p->IsAspectInvariant()) b.w = b.w * fViewportAspectRatioInv * s;
    const Vector2 o = p->GetPositionOffsetDependingOfOrigin();
    b.vCentre = Vector2(p->GetPosition().x + o.x * b.w * 0.5f, p->GetPosition().y + o.y * b.h * 0.5f);
    return b;
}

// Maps v so that the box spans -1 to 1, and turns s into the scale for what lies inside. With
// centre x 0.5, w 0.5 and h 1, x 0.75 becomes 1, the right edge, and s goes from 1 to 2.
Vector2 HUDTree::IntoBox( const Box &b, const Vector2 &v, float &s )
{
    s = HUDElement::SafeRatio(b.h, b.w) * s;
    return Vector2(HUDElement::SafeRatio(2.0f * (v.x - b.vCentre.x), b.w), HUDElement::SafeRatio(2.0f * (v.y - b.vCentre.y), b.h));
}

// A later candidate of equal or higher z-order wins: the one drawn last. The box test is written
// out here (it runs for every sibling of every level); the sibling lists hold live components only,
// so the validity search (a bisection) is left for the few that the point hits.
HUDElement *HUDTree::PickAmong( const ElementList &a, const Vector2 &p, float s, bool bChildren ) const
{
    HUDElement *pBest = nullptr;
    const float fScale = fViewportAspectRatioInv * s;
    for (HUDElement *e : a)
    {
        const uint32_t f = e->iFlags;
        // One masked compare asks for two things: visible set and ignored-by-mouse clear.
        if ((f & (HUDElement::kFlagVisible | HUDElement::kFlagIgnoredByMouse)) != HUDElement::kFlagVisible || e->iOpacity == 0) continue;
        // Same arithmetic as GetBox, so a change to one has to be made in the other.
        const float w = (f & HUDElement::kFlagAspectInvariant) ? e->vSize.x * fScale : e->vSize.x, h = e->vSize.y;
        if (bChildren && (w == 0.0f || h == 0.0f)) continue;
        const Vector2 &o = e->OriginOffset();
        const float hw = w * 0.5f, hh = h * 0.5f;
        const float cx = e->vPosition.x + o.x * w * 0.5f, cy = e->vPosition.y + o.y * h * 0.5f;
        // Edges count as inside. Written as a negated test so that a NaN coordinate, which fails
        // each comparison, is skipped too.
        if (!(cx - hw <= p.x && p.x <= cx + hw && cy - hh <= p.y && p.y <= cy + hh)) continue;
        if (e->iShapeType == HUDElement::kShapeTypeEllipsoid && !p.InInsideEllipsoid(Vector2(cx, cy), Vector2(hw, hh))) continue;
        if (!IsElementValid(e)) continue;
        if (pBest == nullptr || e->iZOrder >= pBest->iZOrder) pBest = e;
    }
    return pBest;
}

void HUDTree::SetSubElement( const Vector2 &p, HUDElement *e, float s, SubElement &eSub, int32_t &iParam ) const
{
    eSub = FindUnderCursorSubElement(p, e, s);
    iParam = eSub == kSubElementListItems ? FindUnderCursorListItem(p, e, s) : -1;
}

// Picks

HUDElement *HUDTree::FindUnderCursorElement( const Vector2 &p, SubElement &eSub, int32_t &iParam ) const
{
    HUDElement *e = PickAmong(aTopLevel, p, 1.0f, false);
    if (e == nullptr) return nullptr;
    // The topmost hit decides: a container with no child under the point is returned itself, and
    // siblings beneath it are not tried. eSub and iParam are written only when the pick ends on a
    // component that is not a container.
    if (e->GetType() == HUDElement::kComponentTypeContainer)
    {
        HUDElement *c = FindUnderCursorChild(p, e, 1.0f, eSub, iParam);
        return c ? c : e;
    }
    SetSubElement(p, e, 1.0f, eSub, iParam);
    return e;
}

HUDElement *HUDTree::FindUnderCoordElement( const Vector2 &p ) const
{
    // Set beforehand because the pick leaves both untouched when it finds nothing or ends on a
    // container.
    SubElement eSub = kSubElementNone;
    int32_t iParam = -1;
    return FindUnderCursorElement(p, eSub, iParam);
}

HUDElement *HUDTree::FindUnderCursorChild( const Vector2 &p, HUDElement *pContainer, float s, SubElement &eSub, int32_t &iParam ) const
{
    if (!IsElementValid(pContainer) || pContainer->GetType() != HUDElement::kComponentTypeContainer) return nullptr;
    const Box b = GetBox(pContainer, s);
    if (b.w == 0.0f || b.h == 0.0f) return nullptr;
    // The box was built with s; IntoBox turns t into the children's scale, which must travel
    // together with q.
    float t = s;
    const Vector2 q = IntoBox(b, p, t);
    HUDElement *e = PickAmong(pContainer->aChildren, q, t, true);
    if (e == nullptr) return nullptr;
    if (e->GetType() == HUDElement::kComponentTypeContainer)
    {
        HUDElement *c = FindUnderCursorChild(q, e, t, eSub, iParam);
        return c ? c : e;
    }
    SetSubElement(q, e, t, eSub, iParam);
    return e;
}

// Expects p in the space of e's parent and already inside e: the list branch does not check the
// outer bounds. u and v run from 0 to 1 across the box, v upwards.
HUDTree::SubElement HUDTree::FindUnderCursorSubElement( const Vector2 &p, HUDElement *e, float s ) const
{
    if (e == nullptr || (e->GetType() != HUDElement::kComponentTypeList && e->GetType() != HUDElement::kComponentTypeSlider)) return kSubElementNone;
    const Box b = GetBox(e, s);
    const float u = HUDElement::SafeRatio(p.x - b.vCentre.x, b.w) + 0.5f, v = HUDElement::SafeRatio(p.y - b.vCentre.y, b.h) + 0.5f;
    if (e->GetType() == HUDElement::kComponentTypeList)
    {
        const float w = e->ListGetVScrollBarWidth(), a = e->ListGetVScrollBarArrowsHeight();
        // The scroll bar is the right-hand strip of width w: with w 0.1, u 0.85 is on the items
        // and u 0.95 on the bar.
        if (u < 1.0f - w)
            return (e->ListIsSelectionDisabled() && !e->ListIsFingerScrollingEnabled()) ? kSubElementNone : kSubElementListItems;
        if (v >= 1.0f - a) return kSubElementListScrollArrowTop;
        if (v <= a) return kSubElementListScrollArrowBottom;
        if (v >= e->ListGetVScrollBarForegroundMin().y && v <= e->ListGetVScrollBarForegroundMax().y) return kSubElementListScrollThumb;
        return kSubElementNone;
    }
    // The scale an aspect-invariant child of this box would get, built as IntoBox and GetBox would
    // together.
    const float k = HUDElement::SafeRatio(b.h, b.w) * fViewportAspectRatioInv * s;
    const Vector2 vMin = e->SliderGetThumbMin(k), vMax = e->SliderGetThumbMax(k);
    return (u >= vMin.x && u <= vMax.x && v >= vMin.y && v <= vMax.y) ? kSubElementSliderThumb : kSubElementNone;
}

int32_t HUDTree::FindUnderCursorListItem( const Vector2 &p, HUDElement *e, float s ) const
{
    if (e == nullptr || e->GetType() != HUDElement::kComponentTypeList) return -1;
    const Box b = GetBox(e, s);
    if (b.w == 0.0f && b.h == 0.0f) return -1;
    const float v = HUDElement::SafeRatio(p.y - b.vCentre.y, b.h) + 0.5f;
    float f = 0.0f, g = 0.0f;
    const int32_t iFirst = e->ListGetFirstVisibleItem(&f), iLast = e->ListGetLastVisibleItem(&g);
    if (iFirst < 0 || iLast < iFirst) return -1;
    const float H = e->ListGetItemsHeight();
    for (int32_t k = 0; iFirst + k <= iLast; ++k)
        if (v >= 1.0f - float(k + 1) * H + f * H) return iFirst + k;
    // Below the last visible row: a hit on the items part can therefore still carry -1.
    return -1;
}

Vector2 HUDTree::FindElementSpaceMousePos( const Vector2 &p, HUDElement *e, float &s ) const
{
    if (e == nullptr) return p;
    // Outermost ancestor first, since each box is expressed in its parent's space. s comes back as
    // the scale inside e; the picks start it at 1.0f.
    const Vector2 q = e->GetParent() ? FindElementSpaceMousePos(p, e->GetParent(), s) : p;
    // GetBox takes s before IntoBox overwrites it.
    return IntoBox(GetBox(e, s), q, s);
}

// Focus navigation: positions only, strict sides, squared distances in single precision, the
// earlier component winning a tie.
HUDElement *HUDTree::FindNextFocusableElement( HUDElement *pCurrent, uint8_t eDirection ) const
{
    static const Vector2 aStart[4] = { Vector2(1.0f, -1.0f), Vector2(-1.0f, 1.0f), Vector2(-1.0f, 1.0f), Vector2(1.0f, 1.0f) };
    // Also bounds the index into aStart, whose entries must follow the order of the direction
    // values.
    if (eDirection > kDirectionLeft || aTopLevel.GetCount() == 0) return nullptr;
    const Vector2 v0 = IsElementValid(pCurrent) ? pCurrent->GetPosition() : aStart[eDirection];
    HUDElement *pBest = nullptr;
    float fBest = 0.0f;
    for (HUDElement *e : aTopLevel)
    {
        if (!IsElementValid(e) || !e->IsVisible() || e->GetOpacity() == 0) continue;
        const Vector2 &v = e->GetPosition();
        // Being strict also rules out pCurrent itself, whose coordinates equal v0.
        const bool bSide = eDirection == kDirectionUp ? v.y > v0.y : eDirection == kDirectionDown ? v.y < v0.y
                         : eDirection == kDirectionRight ? v.x > v0.x : v.x < v0.x;
        if (!bSide) continue;
        // Both axes count: going right from (0, 0), a component at (0.8, 0) with 0.64 beats one at
        // (0.1, 0.9) with 0.82.
        const float dx = v.x - v0.x, dy = v.y - v0.y, d = dx * dx + dy * dy;
        if (pBest == nullptr || d < fBest) { pBest = e; fBest = d; }
    }
    return pBest;
}

}} // namespace Corvane::EngineCore
