// Sibling lists (the top-level list, each container's and list's children) kept in ascending
// z-order: the last entry is drawn last and picked first.

#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"

#include <cstdint>
#include <cstdlib>

namespace Corvane { namespace EngineCore {

int HUDTree::SortElementsByZOrderFunc( const void *a, const void *b )
{
    const HUDElement *p = *static_cast<HUDElement *const *>(a);
    const HUDElement *q = *static_cast<HUDElement *const *>(b);
    if (p->GetZOrder() != q->GetZOrder()) return p->GetZOrder() < q->GetZOrder() ? -1 : 1;
    if (p->GetSortIndex() != q->GetSortIndex()) return p->GetSortIndex() < q->GetSortIndex() ? -1 : 1;
    // Never equal: the address decides last (it differs from run to run).
    return reinterpret_cast<uintptr_t>(p) < reinterpret_cast<uintptr_t>(q) ? -1 : 1;
}

void HUDTree::SortList( ElementList &a, bool bRecursive )
{
    // The sort index keeps the present order among equal z-orders, so the sort need not be stable.
    for (uint32_t i = 0; i < a.GetCount(); ++i) a[i]->SetSortIndex(i);
    if (a.GetCount() > 1) std::qsort(a.GetData(), a.GetCount(), sizeof(HUDElement *), SortElementsByZOrderFunc);
    if (!bRecursive) return;
    for (uint32_t i = 0; i < a.GetCount(); ++i)
        if (IsElementValid(a[i])) SortChildElementsByZOrder(a[i], true);
}

void HUDTree::SortElementsByZOrder( bool bRecursive )
{
    if (!IsSortingByZOrderEnabled()) return;
    SortList(aTopLevel, bRecursive);
}

void HUDTree::SortChildElementsByZOrder( HUDElement *pParent, bool bRecursive )
{
    if (!IsSortingByZOrderEnabled() || !IsElementValid(pParent)) return;
    if (pParent->GetType() != HUDElement::kComponentTypeContainer && pParent->GetType() != HUDElement::kComponentTypeList) return;
    SortList(pParent->aChildren, bRecursive);
}

void HUDTree::OnElementZOrderChanged( HUDElement *p )
{
    if (!IsSortingByZOrderEnabled() || !IsElementValid(p)) return;
    ElementList &a = p->GetParent() ? p->GetParent()->aChildren : aTopLevel;
    // Searched from the end, where a new or returning component is.
    uint32_t i = a.GetCount();
    while (i > 0 && a[i - 1] != p) --i;
    if (a.GetCount() < 2 || i-- == 0) return;
    const uint8_t z = p->GetZOrder();
    // Forward past lower z-orders, then back past higher ones: a component lands after the last
    // sibling of lower or equal z-order and before the first of higher one; a valid place keeps it.
    while (i + 1 < a.GetCount() && a[i + 1]->GetZOrder() < z) { a.Swap(i, i + 1); ++i; }
    while (i > 0 && a[i - 1]->GetZOrder() > z) { a.Swap(i, i - 1); --i; }
}

}} // namespace Corvane::EngineCore
