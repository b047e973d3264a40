// The list kind: rows of cells in columns, their selection, and the vertical scrolling with its
// scroll bar geometry.

#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXFont.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

// The single-precision value nearest to 1.000001: above it the items overflow the list.
constexpr float kScrollThreshold = 1.0000009537f;

float Clamped( float p, float R )
{
    return !(p > 0.0f) ? 0.0f : (!(p < R) ? R : p);
}

const String &EmptyText( )
{
    static const String s;
    return s;
}

} // namespace

// Cells

const HUDElement::ListCell *HUDElement::Cell( uint32_t i, uint32_t c ) const
{
    if (i >= aItems.GetCount() || c >= aItems[i].aCells.GetCount()) return nullptr;
    return &aItems[i].aCells[c];
}

HUDElement::ListCell *HUDElement::MakeCell( uint32_t i, uint32_t c )
{
    if (i >= aItems.GetCount()) return nullptr;
    // A row reaches any existing column; past them only a bounded number of hidden cells, so that a
    // hostile column index cannot ask for gigabytes.
    const uint32_t iLimit = aColumns.GetCount() > kMaxListCellsBeyondColumns ? aColumns.GetCount() : kMaxListCellsBeyondColumns;
    if (c >= iLimit) return nullptr;
    Array<ListCell, kMemHUD> &a = aItems[i].aCells;
    if (c >= a.GetCount())
    {
        const uint32_t n = c + 1 - a.GetCount();
        if (!a.Reserve(n) || a.AddEmpty(n, true) == kInvalidIndex) return nullptr;
    }
    return &a[c];
}

// Items

uint32_t HUDElement::ListAddItem( const String &sItemText, GFXTexture *pItemIcon )
{
    const uint32_t i = aItems.AddEmpty(1, true);
    if (i == kInvalidIndex) return kInvalidIndex;
    Array<ListCell, kMemHUD> &a = aItems[i].aCells;
    if (!a.Reserve(1) || a.AddEmpty(1, true) == kInvalidIndex) { aItems.RemoveLast(); return kInvalidIndex; }
    a[0].sText = sItemText;
    SetTexture(a[0].pIcon, pItemIcon);
    return i;
}

void HUDElement::ListRemoveItemAt( uint32_t i )
{
    if (i >= aItems.GetCount()) return;
    ListItem &o = aItems[i];
    for (ListCell &c : o.aCells) SetTexture(c.pIcon, nullptr);
    // Only a child that is still in this list goes with its row: one that moved on since belongs
    // elsewhere. Detaching clears every cell naming it, a second cell of this row included.
    for (uint32_t c = 0; c < o.aCells.GetCount(); ++c)
    {
        HUDElement *p = o.aCells[c].pChild;
        if (p == nullptr) continue;
        o.aCells[c].pChild = nullptr;
        if (p->pParent != this) continue;
        DetachChild(p);
        if (pTree) pTree->DestroyElement(p);
    }
    aItems.RemoveAt(i);
}

void HUDElement::ListRemoveAllItems( )
{
    while (aItems.GetCount()) ListRemoveItemAt(aItems.GetCount() - 1);
    aItems.RemoveAll();
    ClearListScroll();
}

bool HUDElement::ListSetItemTextAt( uint32_t i, uint32_t c, const String &s )
{
    ListCell *p = MakeCell(i, c);
    if (p == nullptr) return false;
    if (p->sText == s) return true;
    p->sText = s;
    if (iType == kComponentTypeList && pFont && pFont->IsDynamic() && !s.IsEmpty())
        pFont->DynamicFontGenerateGlyphs(s.GetBuffer(), s.GetLength(), iEncoding == 1);
    return true;
}

bool HUDElement::ListSetItemIconAt( uint32_t i, uint32_t c, GFXTexture *pTexture )
{
    ListCell *p = MakeCell(i, c);
    if (p == nullptr) return false;
    SetTexture(p->pIcon, pTexture);
    return true;
}

bool HUDElement::ListSetItemChildAt( uint32_t i, uint32_t c, HUDElement *pChild )
{
    ListCell *p = MakeCell(i, c);
    if (p == nullptr) return false;
    if (p->pChild == pChild) return true;
    // The old child stays alive at the top level; leaving clears the cell.
    if (HUDElement *pOld = p->pChild)
    {
        if (pOld->pParent == this) ContainerRemoveChild(pOld);
        p->pChild = nullptr;
    }
    if (pChild == nullptr) return true;
    // The cell names the new child only when it did join (a refused one would dangle).
    if (!ContainerAddChild(pChild) || pChild->pParent != this) return false;
    aItems[i].aCells[c].pChild = pChild;
    return true;
}

const String &HUDElement::ListGetItemTextAt( uint32_t i, uint32_t c ) const
{
    const ListCell *p = Cell(i, c);
    return p ? p->sText : EmptyText();
}

// Selection

bool HUDElement::ListSelectItemAt( uint32_t i, bool b )
{
    if (i >= aItems.GetCount() || ((aItems[i].iFlags & kListItemSelected) != 0) == b) return false;
    if (ListIsSingleSelectionEnabled())
    {
        if (!b && !ListIsSingleSelectionTogglingEnabled()) return false;
        if (b) for (ListItem &o : aItems) o.iFlags &= ~uint32_t(kListItemSelected);
    }
    if (b && (aItems[i].iFlags & kListItemSelectionDisabled)) return false;
    aItems[i].iFlags = b ? (aItems[i].iFlags | kListItemSelected) : (aItems[i].iFlags & ~uint32_t(kListItemSelected));
    return true;
}

bool HUDElement::ListToggleSelectItemAt( uint32_t i )
{
    if (i >= aItems.GetCount()) return false;
    return ListSelectItemAt(i, !ListIsItemSelected(i));
}

// Item by item as ListSelectItemAt would, in one pass: in single selection the first item not
// yet selected deselects every item, after which each later item is selected in turn and
// deselected by the next one; only the last stays, unless its selection is disabled. A list whose
// items are all selected already does not change
void HUDElement::ListSelectAllItems( bool b )
{
    const uint32_t n = aItems.GetCount();
    if (!b || !ListIsSingleSelectionEnabled())
    {
        for (uint32_t i = 0; i < n; ++i) ListSelectItemAt(i, b);
        return;
    }
    uint32_t k = 0;
    while (k < n && (aItems[k].iFlags & kListItemSelected)) ++k;
    if (k == n) return;
    for (ListItem &o : aItems) o.iFlags &= ~uint32_t(kListItemSelected);
    if (!(aItems[n - 1].iFlags & kListItemSelectionDisabled)) aItems[n - 1].iFlags |= kListItemSelected;
}

void HUDElement::ListSetItemSelectionDisabledAt( uint32_t i, bool b )
{
    if (i >= aItems.GetCount()) return;
    ListItem &o = aItems[i];
    if (!b) { o.iFlags &= ~uint32_t(kListItemSelectionDisabled); return; }
    o.iFlags |= kListItemSelectionDisabled;
    const bool bKept = ListIsSingleSelectionEnabled() && !ListIsSingleSelectionTogglingEnabled();
    if (!bKept) o.iFlags &= ~uint32_t(kListItemSelected);
}

uint32_t HUDElement::ListGetSelectedItemCount( ) const
{
    uint32_t n = 0;
    for (const ListItem &o : aItems) if (o.iFlags & kListItemSelected) ++n;
    return n;
}

int32_t HUDElement::ListGetSelectedItemAt( uint32_t k ) const
{
    if (k >= aItems.GetCount()) return -1;
    for (uint32_t i = 0; i < aItems.GetCount(); ++i)
        if ((aItems[i].iFlags & kListItemSelected) && k-- == 0) return int32_t(i);
    return -1;
}

void HUDElement::ListEnableSelection( bool b )
{
    SetKindFlag(kListFlagSelectionDisabled, !b);
    if (b || (ListIsSingleSelectionEnabled() && !ListIsSingleSelectionTogglingEnabled())) return;
    for (ListItem &o : aItems) o.iFlags &= ~uint32_t(kListItemSelected);
}

// Columns

uint32_t HUDElement::ListAddColumn( )
{
    return aColumns.Add(ListColumn());
}

float HUDElement::ListGetColumnPosition( uint32_t c ) const
{
    float x = 0.0f;
    for (uint32_t k = 0; k < c && k < aColumns.GetCount(); ++k) x += aColumns[k].fWidth;
    return x;
}

// Scrolling

float HUDElement::ListGetVScrollRange( ) const
{
    const float H = float(aItems.GetCount()) * fListItemsHeight;
    return H > kScrollThreshold ? 1.0f - 1.0f / H : 0.0f;
}

void HUDElement::ListSetVScrollPos( float p )
{
    const float c = Clamped(p, ListGetVScrollRange());
    fScrollTarget = c;
    if (!ListIsSmoothScrollingEnabled()) fScrollPos = c;
    fScrollVelocity = 0.0f;
}

void HUDElement::ListSetFingerScrollingInertia( float f )
{
    fScrollInertia = !(f > 0.0f) ? 0.0f : (f < 9999.0f ? f : 9999.0f);
}

void HUDElement::ListScrollUp( )
{
    const float H = float(aItems.GetCount()) * fListItemsHeight;
    if (H > kScrollThreshold) ListSetVScrollPos(fScrollTarget - fListItemsHeight / H);
}

void HUDElement::ListScrollDown( )
{
    const float H = float(aItems.GetCount()) * fListItemsHeight;
    if (H > kScrollThreshold) ListSetVScrollPos(fScrollTarget + fListItemsHeight / H);
}

void HUDElement::ListUpdateVScrollPos( )
{
    if (std::fabs(fScrollTarget - fScrollPos) < 0.000001f && std::fabs(fScrollVelocity) < 0.000001f) return;
    oScrollClock.Update();
    float dt = oScrollClock.GetElapsed();
    if (dt > 0.1f) dt = 0.1f;
    const bool bMoving = std::fabs(fScrollVelocity) >= 0.000001f;
    if (bMoving) fScrollTarget = Clamped(fScrollVelocity + fScrollTarget, ListGetVScrollRange());
    fScrollPos = fScrollPos + (fScrollTarget - fScrollPos) * dt * 5.0f;
    if (bMoving)
    {
        if (fScrollInertia >= 0.001f) { const float k = dt / fScrollInertia; fScrollVelocity -= fScrollVelocity * (k < 1.0f ? k : 1.0f); }
        else fScrollVelocity = 0.0f;
    }
    oScrollClock.Reset();
}

int32_t HUDElement::ListGetFirstVisibleItem( float *pClip ) const
{
    *pClip = 0.0f;
    if (aItems.GetCount() == 0) return -1;
    const float R = ListGetVScrollRange();
    if (R == 0.0f || fScrollPos == 0.0f || fListItemsHeight <= 0.0f) return 0;
    const float H = float(aItems.GetCount()) * fListItemsHeight;
    const float c = H * fScrollPos;
    int32_t i = int32_t(c / fListItemsHeight);
    if (i < 0) i = 0;
    *pClip = std::fmod(c, fListItemsHeight) / fListItemsHeight;
    return i;
}

int32_t HUDElement::ListGetLastVisibleItem( float *pClip ) const
{
    *pClip = 0.0f;
    const int32_t n = int32_t(aItems.GetCount());
    if (n == 0) return -1;
    const float R = ListGetVScrollRange();
    if (R == 0.0f || fScrollPos == R || fListItemsHeight <= 0.0f) return n - 1;
    const float H = float(n) * fListItemsHeight;
    const float L = ((H - 1.0f) * fScrollPos / R + 1.0f) / fListItemsHeight;
    if (!(L < float(n))) return n - 1;                              // past the last row (or not a number)
    const int32_t i = int32_t(L);
    if (i > n - 1) return n - 1;
    *pClip = 1.0f - (L - float(i));
    return i;
}

Vector2 HUDElement::ListGetVScrollBarForegroundMin( ) const
{
    const float a = fScrollBarArrowsHeight, R = ListGetVScrollRange();
    return Vector2(1.0f - fScrollBarWidth, (1.0f - a) - (1.0f - R) * (1.0f - 2.0f * a) - (1.0f - 2.0f * a) * fScrollPos);
}

Vector2 HUDElement::ListGetVScrollBarForegroundMax( ) const
{
    const float a = fScrollBarArrowsHeight;
    return Vector2(1.0f, (1.0f - a) - (1.0f - 2.0f * a) * fScrollPos);
}

}} // namespace Corvane::EngineCore
