/*
 * Keeps each menu as a list of items, with the menu's pointer as its handle. Calls that take a
 * handle look it up in aMenus first, so a pointer not listed there is refused without being
 * dereferenced. TrackPopupMenu passes the menu to the installed display and returns or posts the
 * command it gives back.
 */
#include "Platform/PopupMenu.h"

#include <new>

namespace Corvane { namespace EngineCore {

PopupMenuDisplay *PopupMenuDisplay::pInstalled = nullptr;

namespace Win32 {

namespace {

std::vector<PopupMenu *> aMenus;                            // the live menus

PopupMenu::Item *FindItem( HMENU h, uint32_t iItem, uint32_t iFlags )
{
    if (!IsMenu(h)) return nullptr;
    // Positions count separators too. The search by command skips them, as their stored command is
    // 0, and takes the first of any duplicates.
    if (iFlags & MF_BYPOSITION) return iItem < h->aItems.size() ? &h->aItems[iItem] : nullptr;
    for (PopupMenu::Item &i : h->aItems) if (!(i.iFlags & MF_SEPARATOR) && i.iCommand == iItem) return &i;
    return nullptr;
}

} // namespace

HMENU CreatePopupMenu( )
{
    PopupMenu *p = new (std::nothrow) PopupMenu;
    if (p) aMenus.push_back(p);
    return p;
}

bool DestroyMenu( HMENU h )
{
    for (auto i = aMenus.begin(); i != aMenus.end(); ++i)
    {
        if (*i != h) continue;
        aMenus.erase(i);
        delete h;
        return true;
    }
    return false;
}

bool IsMenu( HMENU h )
{
    for (PopupMenu *p : aMenus) if (p == h) return h != nullptr;
    return false;
}

bool AppendMenuA( HMENU h, uint32_t iFlags, uintptr_t iCommand, const char *pLabel )
{
    if (!IsMenu(h)) return false;
    PopupMenu::Item i;
    // MF_BYPOSITION says how to find an item and is no state of one, so it is not stored.
    i.iFlags = iFlags & ~MF_BYPOSITION;
    i.iCommand = (iFlags & MF_SEPARATOR) ? 0 : iCommand;
    if (!(iFlags & MF_SEPARATOR) && pLabel) i.sLabel = pLabel;
    h->aItems.push_back(i);
    return true;
}

int32_t GetMenuItemCount( HMENU h )
{
    return IsMenu(h) ? int32_t(h->aItems.size()) : -1;
}

int32_t EnableMenuItem( HMENU h, uint32_t iItem, uint32_t iEnable )
{
    PopupMenu::Item *p = FindItem(h, iItem, iEnable);
    if (p == nullptr) return -1;
    const int32_t iPrevious = int32_t(p->iFlags & (MF_GRAYED | MF_DISABLED));
    // Only the two enable bits change: flags 0x9 (checked, grayed) with MF_ENABLED become 0x8, and
    // the call returns 1.
    p->iFlags = (p->iFlags & ~(MF_GRAYED | MF_DISABLED)) | (iEnable & (MF_GRAYED | MF_DISABLED));
    return iPrevious;
}

int32_t CheckMenuItem( HMENU h, uint32_t iItem, uint32_t iCheck )
{
    PopupMenu::Item *p = FindItem(h, iItem, iCheck);
    if (p == nullptr) return -1;
    const int32_t iPrevious = int32_t(p->iFlags & MF_CHECKED);
    p->iFlags = (p->iFlags & ~MF_CHECKED) | (iCheck & MF_CHECKED);
    return iPrevious;
}

intptr_t TrackPopupMenu( HMENU h, uint32_t iFlags, int32_t x, int32_t y, int32_t, HWND hOwner, const RECT * )
{
    PopupMenuDisplay *pDisplay = PopupMenuDisplay::GetInstalled();
    if (!IsMenu(h) || pDisplay == nullptr) return 0;
    const uintptr_t iCommand = pDisplay->Track(*h, x, y, hOwner);
    if (iFlags & TPM_RETURNCMD) return intptr_t(iCommand);
    // Zero means no choice, so it is not posted; an item whose own command is 0 cannot be told
    // from that.
    if (iCommand != 0) PostMessageA(hOwner, WM_COMMAND, iCommand, 0);
    return 1;
}

} // namespace Win32

}} // namespace Corvane::EngineCore
