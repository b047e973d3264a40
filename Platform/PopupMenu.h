#pragma once
// Pop-up menus under the names of the calls they stand in for. The window system here has no pop-up
// menu of its own, so a menu is a model (items with their command, label and state) that a menu
// display shows; without a display installed TrackPopupMenu shows nothing and chooses nothing.
// A command chosen on a display reaches the owner window as WM_COMMAND (wParam: the command).
// Main thread only.

#include "Platform/WindowSystem.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Corvane { namespace EngineCore {

class PopupMenu
{
public:
    struct Item
    {
        uint32_t    iFlags      = 0;                        // MF_ state and kind bits
        uintptr_t   iCommand    = 0;
        std::string sLabel;
    };
    std::vector<Item>   aItems;
};

// Shows a menu and returns the chosen command, 0 when none
class PopupMenuDisplay
{
public:
    virtual            ~PopupMenuDisplay    ( )         { }
    virtual uintptr_t   Track               ( const PopupMenu &oMenu, int32_t x, int32_t y, Win32::HWND hOwner ) = 0;

    static void         Install             ( PopupMenuDisplay *p ) { pInstalled = p; }     // not owned; null: none
    static PopupMenuDisplay *GetInstalled   ( )         { return pInstalled; }

private:
    static PopupMenuDisplay *pInstalled;
};

namespace Win32 {

typedef PopupMenu *HMENU;

constexpr uint32_t MF_STRING        = 0x0000;
constexpr uint32_t MF_ENABLED       = 0x0000;
constexpr uint32_t MF_UNCHECKED     = 0x0000;
constexpr uint32_t MF_BYCOMMAND     = 0x0000;
constexpr uint32_t MF_GRAYED        = 0x0001;
constexpr uint32_t MF_DISABLED      = 0x0002;
constexpr uint32_t MF_CHECKED       = 0x0008;
constexpr uint32_t MF_BYPOSITION    = 0x0400;
constexpr uint32_t MF_SEPARATOR     = 0x0800;
constexpr uint32_t TPM_RIGHTBUTTON  = 0x0002;
constexpr uint32_t TPM_RETURNCMD    = 0x0100;

HMENU       CreatePopupMenu     ( );
bool        DestroyMenu         ( HMENU hMenu );
bool        IsMenu              ( HMENU hMenu );
bool        AppendMenuA         ( HMENU hMenu, uint32_t iFlags, uintptr_t iCommand, const char *pLabel );
int32_t     GetMenuItemCount    ( HMENU hMenu );            // -1 for no menu
// The previous enabled (MF_GRAYED | MF_DISABLED) or checked state; -1 when the item does not exist
int32_t     EnableMenuItem      ( HMENU hMenu, uint32_t iItem, uint32_t iEnable );
int32_t     CheckMenuItem       ( HMENU hMenu, uint32_t iItem, uint32_t iCheck );
// Shows the menu on the installed display; the command chosen is returned with TPM_RETURNCMD,
// else posted to the owner. False (0) when nothing was shown or chosen.
intptr_t    TrackPopupMenu      ( HMENU hMenu, uint32_t iFlags, int32_t x, int32_t y, int32_t iReserved, HWND hOwner, const RECT *pRect );

} // namespace Win32

}} // namespace Corvane::EngineCore
